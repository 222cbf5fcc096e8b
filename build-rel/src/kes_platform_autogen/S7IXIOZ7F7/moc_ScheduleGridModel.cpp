/****************************************************************************
** Meta object code from reading C++ file 'ScheduleGridModel.h'
**
** Created by: The Qt Meta Object Compiler version 68 (Qt 6.4.2)
**
** WARNING! All changes made in this file will be lost!
*****************************************************************************/

#include <memory>
#include "../../../../src/platform/widgets/ScheduleGridModel.h"
#include <QtCore/qmetatype.h>
#if !defined(Q_MOC_OUTPUT_REVISION)
#error "The header file 'ScheduleGridModel.h' doesn't include <QObject>."
#elif Q_MOC_OUTPUT_REVISION != 68
#error "This file was generated using the moc from 6.4.2. It"
#error "cannot be used with the include files from this version of Qt."
#error "(The moc has changed too much.)"
#endif

#ifndef Q_CONSTINIT
#define Q_CONSTINIT
#endif

// Deprecation warnings stay off until QT_WARNING_POP closes the section.
QT_BEGIN_MOC_NAMESPACE
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
namespace {
// Five strings give ten offset and length entries. Each char array holds its text plus a NUL, as
// stringdata4[7] does for the six letters of "height".
struct qt_meta_stringdata_widgets__ScheduleGridModel_t {
    uint offsetsAndSizes[10];
    char stringdata0[27];
    char stringdata1[20];
    char stringdata2[1];
    char stringdata3[24];
    char stringdata4[7];
};
// Positions are relative to the start of offsetsAndSizes. "columnWidthsChanged" follows the
// 26-character class name and its NUL at 27, and the empty tag string sits at 27 + 19 + 1 = 47.
#define QT_MOC_LITERAL(ofs, len) \
    uint(sizeof(qt_meta_stringdata_widgets__ScheduleGridModel_t::offsetsAndSizes) + ofs), len 
Q_CONSTINIT static const qt_meta_stringdata_widgets__ScheduleGridModel_t qt_meta_stringdata_widgets__ScheduleGridModel = {
    {
        QT_MOC_LITERAL(0, 26),  // "widgets::ScheduleGridModel"
        QT_MOC_LITERAL(27, 19),  // "columnWidthsChanged"
        QT_MOC_LITERAL(47, 0),  // ""
        QT_MOC_LITERAL(48, 23),  // "defaultRowHeightChanged"
        QT_MOC_LITERAL(72, 6)   // "height"
    },
    "widgets::ScheduleGridModel",
    "columnWidthsChanged",
    "",
    "defaultRowHeightChanged",
    "height"
};
#undef QT_MOC_LITERAL
} // unnamed namespace

// Method rows start at 14 because the header is 14 integers, and two six-field rows end at 26.
// There, columnWidthsChanged's block is just its void return, so defaultRowHeightChanged's block
// starts at 27 with return, one Int and name index 4 ("height"). The meta-type offsets 1 and 2
// count through the type array in the same way, after slot 0 for the class.
Q_CONSTINIT static const uint qt_meta_data_widgets__ScheduleGridModel[] = {

 // content:
      10,       // revision
       0,       // classname
       0,    0, // classinfo
       2,   14, // methods
       0,    0, // properties
       0,    0, // enums/sets
       0,    0, // constructors
       0,       // flags
       2,       // signalCount

 // signals: name, argc, parameters, tag, flags, initial metatype offsets
       1,    0,   26,    2, 0x06,    1 /* Public */,
       3,    1,   27,    2, 0x06,    2 /* Public */,

 // signals: parameters
    QMetaType::Void,
    QMetaType::Void, QMetaType::Int,    4,

       0        // eod
};

// The parent is QAbstractTableModel's meta object, so unknown names are looked up in the model
// base classes. The type list runs class, void, void, int, matching those offsets.
Q_CONSTINIT const QMetaObject widgets::ScheduleGridModel::staticMetaObject = { {
    QMetaObject::SuperData::link<QAbstractTableModel::staticMetaObject>(),
    qt_meta_stringdata_widgets__ScheduleGridModel.offsetsAndSizes,
    qt_meta_data_widgets__ScheduleGridModel,
    qt_static_metacall,
    nullptr,
    qt_incomplete_metaTypeArray<qt_meta_stringdata_widgets__ScheduleGridModel_t,
        // Q_OBJECT / Q_GADGET
        QtPrivate::TypeAndForceComplete<ScheduleGridModel, std::true_type>,
        // method 'columnWidthsChanged'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        // method 'defaultRowHeightChanged'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<int, std::false_type>
    >,
    nullptr
} };

void widgets::ScheduleGridModel::qt_static_metacall(QObject *_o, QMetaObject::Call _c, int _id, void **_a)
{
    if (_c == QMetaObject::InvokeMetaMethod) {
        auto *_t = static_cast<ScheduleGridModel *>(_o);
        (void)_t;
        // Index 0 takes no argument. Index 1 reads its int through _a[1], since _a[0] is kept for
        // a return value.
        switch (_id) {
        case 0: _t->columnWidthsChanged(); break;
        case 1: _t->defaultRowHeightChanged((*reinterpret_cast< std::add_pointer_t<int>>(_a[1]))); break;
        default: ;
        }
    } else if (_c == QMetaObject::IndexOfMethod) {
        // Matches the member-function pointer passed in _a[1] against each signal in turn and
        // writes the matching index through _a[0].
        int *result = reinterpret_cast<int *>(_a[0]);
        {
            using _t = void (ScheduleGridModel::*)();
            if (_t _q_method = &ScheduleGridModel::columnWidthsChanged; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 0;
                return;
            }
        }
        {
            using _t = void (ScheduleGridModel::*)(int );
            if (_t _q_method = &ScheduleGridModel::defaultRowHeightChanged; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 1;
                return;
            }
        }
    }
}

const QMetaObject *widgets::ScheduleGridModel::metaObject() const
{
    return QObject::d_ptr->metaObject ? QObject::d_ptr->dynamicMetaObject() : &staticMetaObject;
}

void *widgets::ScheduleGridModel::qt_metacast(const char *_clname)
{
    if (!_clname) return nullptr;
    if (!strcmp(_clname, qt_meta_stringdata_widgets__ScheduleGridModel.stringdata0))
        return static_cast<void*>(this);
    return QAbstractTableModel::qt_metacast(_clname);
}

int widgets::ScheduleGridModel::qt_metacall(QMetaObject::Call _c, int _id, void **_a)
{
    // After the base class has taken its ids, 0 and 1 are this model's two signals, and the id is
    // lowered by 2 for any subclass. A negative id from the base class means the call is already
    // done.
    _id = QAbstractTableModel::qt_metacall(_c, _id, _a);
    if (_id < 0)
        return _id;
    if (_c == QMetaObject::InvokeMetaMethod) {
        if (_id < 2)
            qt_static_metacall(this, _c, _id, _a);
        _id -= 2;
    } else if (_c == QMetaObject::RegisterMethodArgumentMetaType) {
        if (_id < 2)
            *reinterpret_cast<QMetaType *>(_a[0]) = QMetaType();
        _id -= 2;
    }
    return _id;
}

// SIGNAL 0
void widgets::ScheduleGridModel::columnWidthsChanged()
{
    // With no parameters there is nothing to pack, so a null argument array is passed.
    QMetaObject::activate(this, &staticMetaObject, 0, nullptr);
}

// SIGNAL 1
void widgets::ScheduleGridModel::defaultRowHeightChanged(int _t1)
{
    // _a[0] stays null as the return slot, and _a[1] points at the height parameter, valid only
    // for the activate call.
    void *_a[] = { nullptr, const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t1))) };
    QMetaObject::activate(this, &staticMetaObject, 1, _a);
}
QT_WARNING_POP
QT_END_MOC_NAMESPACE
