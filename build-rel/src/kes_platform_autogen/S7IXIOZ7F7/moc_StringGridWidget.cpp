/****************************************************************************
** Meta object code from reading C++ file 'StringGridWidget.h'
**
** Created by: The Qt Meta Object Compiler version 68 (Qt 6.4.2)
**
** WARNING! All changes made in this file will be lost!
*****************************************************************************/

#include <memory>
#include "../../../../src/platform/widgets/StringGridWidget.h"
#include <QtCore/qmetatype.h>
#if !defined(Q_MOC_OUTPUT_REVISION)
#error "The header file 'StringGridWidget.h' doesn't include <QObject>."
#elif Q_MOC_OUTPUT_REVISION != 68
#error "This file was generated using the moc from 6.4.2. It"
#error "cannot be used with the include files from this version of Qt."
#error "(The moc has changed too much.)"
#endif

#ifndef Q_CONSTINIT
#define Q_CONSTINIT
#endif

// Deprecation warnings stay off until the matching QT_WARNING_POP.
QT_BEGIN_MOC_NAMESPACE
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
namespace {
// Eight strings give sixteen offset entries. They cover the cellEdited signal, the commitData
// slot, their parameter names and the QWidget* type name.
struct qt_meta_stringdata_widgets__StringGridWidget_t {
    uint offsetsAndSizes[16];
    char stringdata0[26];
    char stringdata1[11];
    char stringdata2[1];
    char stringdata3[4];
    char stringdata4[4];
    char stringdata5[11];
    char stringdata6[9];
    char stringdata7[7];
};
// Offsets count from the start of offsetsAndSizes: "cellEdited" starts at 25 + 1 = 26, and "col"
// at 37 + 0 + 1 = 38, after the empty tag.
#define QT_MOC_LITERAL(ofs, len) \
    uint(sizeof(qt_meta_stringdata_widgets__StringGridWidget_t::offsetsAndSizes) + ofs), len 
Q_CONSTINIT static const qt_meta_stringdata_widgets__StringGridWidget_t qt_meta_stringdata_widgets__StringGridWidget = {
    {
        QT_MOC_LITERAL(0, 25),  // "widgets::StringGridWidget"
        QT_MOC_LITERAL(26, 10),  // "cellEdited"
        QT_MOC_LITERAL(37, 0),  // ""
        QT_MOC_LITERAL(38, 3),  // "col"
        QT_MOC_LITERAL(42, 3),  // "row"
        QT_MOC_LITERAL(46, 10),  // "commitData"
        QT_MOC_LITERAL(57, 8),  // "QWidget*"
        QT_MOC_LITERAL(66, 6)   // "editor"
    },
    "widgets::StringGridWidget",
    "cellEdited",
    "",
    "col",
    "row",
    "commitData",
    "QWidget*",
    "editor"
};
#undef QT_MOC_LITERAL
} // unnamed namespace

// There are two methods but one signal. Signals come first, so row 0 is cellEdited and row 1 is
// the protected slot commitData. The signal block at 26 holds void, two Ints and names 3 and 4
// (col, row), five entries, so the slot block starts at 31. The slot's meta-type offset is 4
// because the signal used slots 1 to 3.
Q_CONSTINIT static const uint qt_meta_data_widgets__StringGridWidget[] = {

 // content:
      10,       // revision
       0,       // classname
       0,    0, // classinfo
       2,   14, // methods
       0,    0, // properties
       0,    0, // enums/sets
       0,    0, // constructors
       0,       // flags
       1,       // signalCount

 // signals: name, argc, parameters, tag, flags, initial metatype offsets
       1,    2,   26,    2, 0x06,    1 /* Public */,

 // slots: name, argc, parameters, tag, flags, initial metatype offsets
       5,    1,   31,    2, 0x09,    4 /* Protected */,

 // signals: parameters
    QMetaType::Void, QMetaType::Int, QMetaType::Int,    3,    4,

 // slots: parameters
    QMetaType::Void, 0x80000000 | 6,    7,

       0        // eod
};

// QTableView is the parent meta object, so inherited signals and slots are found there.
Q_CONSTINIT const QMetaObject widgets::StringGridWidget::staticMetaObject = { {
    QMetaObject::SuperData::link<QTableView::staticMetaObject>(),
    qt_meta_stringdata_widgets__StringGridWidget.offsetsAndSizes,
    qt_meta_data_widgets__StringGridWidget,
    qt_static_metacall,
    nullptr,
    qt_incomplete_metaTypeArray<qt_meta_stringdata_widgets__StringGridWidget_t,
        // Q_OBJECT / Q_GADGET
        QtPrivate::TypeAndForceComplete<StringGridWidget, std::true_type>,
        // method 'cellEdited'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<int, std::false_type>,
        QtPrivate::TypeAndForceComplete<int, std::false_type>,
        // method 'commitData'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<QWidget *, std::false_type>
    >,
    nullptr
} };

void widgets::StringGridWidget::qt_static_metacall(QObject *_o, QMetaObject::Call _c, int _id, void **_a)
{
    if (_c == QMetaObject::InvokeMetaMethod) {
        auto *_t = static_cast<StringGridWidget *>(_o);
        (void)_t;
        // Index 1 calls the slot commitData through the same path as the signal.
        switch (_id) {
        case 0: _t->cellEdited((*reinterpret_cast< std::add_pointer_t<int>>(_a[1])),(*reinterpret_cast< std::add_pointer_t<int>>(_a[2]))); break;
        case 1: _t->commitData((*reinterpret_cast< std::add_pointer_t<QWidget*>>(_a[1]))); break;
        default: ;
        }
    } else if (_c == QMetaObject::RegisterMethodArgumentMetaType) {
        // Only argument 0 of commitData reports a real type, QWidget*. Every other method and
        // argument gets an empty QMetaType.
        switch (_id) {
        default: *reinterpret_cast<QMetaType *>(_a[0]) = QMetaType(); break;
        case 1:
            switch (*reinterpret_cast<int*>(_a[1])) {
            default: *reinterpret_cast<QMetaType *>(_a[0]) = QMetaType(); break;
            case 0:
                *reinterpret_cast<QMetaType *>(_a[0]) = QMetaType::fromType< QWidget* >(); break;
            }
            break;
        }
    } else if (_c == QMetaObject::IndexOfMethod) {
        // Only the signal cellEdited is listed here, so a pointer to commitData finds no match and
        // leaves *result unchanged.
        int *result = reinterpret_cast<int *>(_a[0]);
        {
            using _t = void (StringGridWidget::*)(int , int );
            if (_t _q_method = &StringGridWidget::cellEdited; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 0;
                return;
            }
        }
    }
}

const QMetaObject *widgets::StringGridWidget::metaObject() const
{
    return QObject::d_ptr->metaObject ? QObject::d_ptr->dynamicMetaObject() : &staticMetaObject;
}

void *widgets::StringGridWidget::qt_metacast(const char *_clname)
{
    if (!_clname) return nullptr;
    if (!strcmp(_clname, qt_meta_stringdata_widgets__StringGridWidget.stringdata0))
        return static_cast<void*>(this);
    return QTableView::qt_metacast(_clname);
}

int widgets::StringGridWidget::qt_metacall(QMetaObject::Call _c, int _id, void **_a)
{
    // After QTableView has taken its ids, 0 and 1 are this class's signal and slot. Unlike
    // PlannerWidget and ScheduleGridModel, argument-type requests are forwarded to
    // qt_static_metacall so commitData can report its QWidget* parameter.
    _id = QTableView::qt_metacall(_c, _id, _a);
    if (_id < 0)
        return _id;
    if (_c == QMetaObject::InvokeMetaMethod) {
        if (_id < 2)
            qt_static_metacall(this, _c, _id, _a);
        _id -= 2;
    } else if (_c == QMetaObject::RegisterMethodArgumentMetaType) {
        if (_id < 2)
            qt_static_metacall(this, _c, _id, _a);
        _id -= 2;
    }
    return _id;
}

// SIGNAL 0
void widgets::StringGridWidget::cellEdited(int _t1, int _t2)
{
    // The addresses of the two int parameters follow the null return slot. They point at this
    // call's copies and stay valid only during activate.
    void *_a[] = { nullptr, const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t1))), const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t2))) };
    QMetaObject::activate(this, &staticMetaObject, 0, _a);
}
QT_WARNING_POP
QT_END_MOC_NAMESPACE
