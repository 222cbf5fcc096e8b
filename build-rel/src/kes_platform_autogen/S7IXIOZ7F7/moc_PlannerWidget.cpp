/****************************************************************************
** Meta object code from reading C++ file 'PlannerWidget.h'
**
** Created by: The Qt Meta Object Compiler version 68 (Qt 6.4.2)
**
** WARNING! All changes made in this file will be lost!
*****************************************************************************/

#include <memory>
#include "../../../../src/platform/widgets/PlannerWidget.h"
#include <QtCore/qmetatype.h>
#if !defined(Q_MOC_OUTPUT_REVISION)
#error "The header file 'PlannerWidget.h' doesn't include <QObject>."
#elif Q_MOC_OUTPUT_REVISION != 68
#error "This file was generated using the moc from 6.4.2. It"
#error "cannot be used with the include files from this version of Qt."
#error "(The moc has changed too much.)"
#endif

#ifndef Q_CONSTINIT
#define Q_CONSTINIT
#endif

// Deprecation warnings are switched off from here to the matching QT_WARNING_POP at the end, so
// the reflection tables below build quietly even where they touch deprecated Qt declarations.
QT_BEGIN_MOC_NAMESPACE
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
namespace {
// Holds the class name, each signal name and each parameter name as NUL-terminated char arrays
// placed right after a table of offset and length pairs. offsetsAndSizes has 30 entries because
// there are 15 strings. Each array is one byte longer than its text, so the 22 characters of
// "widgets::PlannerWidget" live in stringdata0[23].
struct qt_meta_stringdata_widgets__PlannerWidget_t {
    uint offsetsAndSizes[30];
    char stringdata0[23];
    char stringdata1[9];
    char stringdata2[1];
    char stringdata3[22];
    char stringdata4[5];
    char stringdata5[10];
    char stringdata6[8];
    char stringdata7[8];
    char stringdata8[8];
    char stringdata9[6];
    char stringdata10[6];
    char stringdata11[9];
    char stringdata12[9];
    char stringdata13[11];
    char stringdata14[15];
};
// Offsets are counted from the start of offsetsAndSizes, so the size of that table is added to
// each position within the text. Positions run on with one NUL between strings: "itemMove" starts
// at 0 + 22 + 1 = 23 and the empty string at 23 + 8 + 1 = 32.
#define QT_MOC_LITERAL(ofs, len) \
    uint(sizeof(qt_meta_stringdata_widgets__PlannerWidget_t::offsetsAndSizes) + ofs), len 
// The entry order here fixes the string indexes used by the method table. Index 1 is "itemMove", 2
// is the empty string used as the tag of every signal, 3 is the PlannerItem pointer type, and 4 to
// 14 are the parameter names and the remaining signal names.
Q_CONSTINIT static const qt_meta_stringdata_widgets__PlannerWidget_t qt_meta_stringdata_widgets__PlannerWidget = {
    {
        QT_MOC_LITERAL(0, 22),  // "widgets::PlannerWidget"
        QT_MOC_LITERAL(23, 8),  // "itemMove"
        QT_MOC_LITERAL(32, 0),  // ""
        QT_MOC_LITERAL(33, 21),  // "widgets::PlannerItem*"
        QT_MOC_LITERAL(55, 4),  // "item"
        QT_MOC_LITERAL(60, 9),  // "fromBegin"
        QT_MOC_LITERAL(70, 7),  // "fromEnd"
        QT_MOC_LITERAL(78, 7),  // "fromPos"
        QT_MOC_LITERAL(86, 7),  // "toBegin"
        QT_MOC_LITERAL(94, 5),  // "toEnd"
        QT_MOC_LITERAL(100, 5),  // "toPos"
        QT_MOC_LITERAL(106, 8),  // "itemSize"
        QT_MOC_LITERAL(115, 8),  // "position"
        QT_MOC_LITERAL(124, 10),  // "itemMoving"
        QT_MOC_LITERAL(135, 14)   // "itemRightClick"
    },
    "widgets::PlannerWidget",
    "itemMove",
    "",
    "widgets::PlannerItem*",
    "item",
    "fromBegin",
    "fromEnd",
    "fromPos",
    "toBegin",
    "toEnd",
    "toPos",
    "itemSize",
    "position",
    "itemMoving",
    "itemRightClick"
};
#undef QT_MOC_LITERAL
} // unnamed namespace

// The header takes 14 integers, so the method rows start at index 14. With four six-field rows,
// itemMove's parameter block begins at 14 + 4 × 6 = 38. Each later block starts after the previous
// return type, types and names, e.g. 38 + 1 + 7 + 7 = 53 for itemSize, then 66 and 75. The last
// column advances the same way through the meta-type array (1, 9, 16, 21), slot 0 being the class.
// Names are string indexes, so itemSize takes (item, position, fromBegin, fromEnd, toBegin,
// toEnd).
Q_CONSTINIT static const uint qt_meta_data_widgets__PlannerWidget[] = {

 // content:
      10,       // revision
       0,       // classname
       0,    0, // classinfo
       4,   14, // methods
       0,    0, // properties
       0,    0, // enums/sets
       0,    0, // constructors
       0,       // flags
       4,       // signalCount

 // signals: name, argc, parameters, tag, flags, initial metatype offsets
       1,    7,   38,    2, 0x06,    1 /* Public */,
      11,    6,   53,    2, 0x06,    9 /* Public */,
      13,    4,   66,    2, 0x06,   16 /* Public */,
      14,    1,   75,    2, 0x06,   21 /* Public */,

 // signals: parameters
    QMetaType::Void, 0x80000000 | 3, QMetaType::Int, QMetaType::Int, QMetaType::Int, QMetaType::Int, QMetaType::Int, QMetaType::Int,    4,    5,    6,    7,    8,    9,   10,
    QMetaType::Void, 0x80000000 | 3, QMetaType::Int, QMetaType::Int, QMetaType::Int, QMetaType::Int, QMetaType::Int,    4,   12,    5,    6,    8,    9,
    QMetaType::Void, 0x80000000 | 3, QMetaType::Int, QMetaType::Int, QMetaType::Int,    4,    8,    9,   10,
    QMetaType::Void, 0x80000000 | 3,    4,

       0        // eod
};

// Links QAbstractScrollArea's meta object as the parent, so names not found here are looked up in
// the base class. The type list must keep the order of the last column of the method table: the
// class, then per signal one void return followed by each argument type.
Q_CONSTINIT const QMetaObject widgets::PlannerWidget::staticMetaObject = { {
    QMetaObject::SuperData::link<QAbstractScrollArea::staticMetaObject>(),
    qt_meta_stringdata_widgets__PlannerWidget.offsetsAndSizes,
    qt_meta_data_widgets__PlannerWidget,
    qt_static_metacall,
    nullptr,
    qt_incomplete_metaTypeArray<qt_meta_stringdata_widgets__PlannerWidget_t,
        // Q_OBJECT / Q_GADGET
        QtPrivate::TypeAndForceComplete<PlannerWidget, std::true_type>,
        // method 'itemMove'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<widgets::PlannerItem *, std::false_type>,
        QtPrivate::TypeAndForceComplete<int, std::false_type>,
        QtPrivate::TypeAndForceComplete<int, std::false_type>,
        QtPrivate::TypeAndForceComplete<int, std::false_type>,
        QtPrivate::TypeAndForceComplete<int, std::false_type>,
        QtPrivate::TypeAndForceComplete<int, std::false_type>,
        QtPrivate::TypeAndForceComplete<int, std::false_type>,
        // method 'itemSize'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<widgets::PlannerItem *, std::false_type>,
        QtPrivate::TypeAndForceComplete<int, std::false_type>,
        QtPrivate::TypeAndForceComplete<int, std::false_type>,
        QtPrivate::TypeAndForceComplete<int, std::false_type>,
        QtPrivate::TypeAndForceComplete<int, std::false_type>,
        QtPrivate::TypeAndForceComplete<int, std::false_type>,
        // method 'itemMoving'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<widgets::PlannerItem *, std::false_type>,
        QtPrivate::TypeAndForceComplete<int, std::false_type>,
        QtPrivate::TypeAndForceComplete<int, std::false_type>,
        QtPrivate::TypeAndForceComplete<int, std::false_type>,
        // method 'itemRightClick'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<widgets::PlannerItem *, std::false_type>
    >,
    nullptr
} };

// Serves two requests by local signal index. InvokeMetaMethod unpacks the argument array, where
// _a[0] is the return slot and _a[1] onward point at the arguments, and calls the signal.
// IndexOfMethod matches a member-function pointer against each signal.
void widgets::PlannerWidget::qt_static_metacall(QObject *_o, QMetaObject::Call _c, int _id, void **_a)
{
    if (_c == QMetaObject::InvokeMetaMethod) {
        auto *_t = static_cast<PlannerWidget *>(_o);
        (void)_t;
        // Indexes 0 to 3 follow the row order of the method table; any other value falls to the
        // empty default and does nothing.
        switch (_id) {
        case 0: _t->itemMove((*reinterpret_cast< std::add_pointer_t<widgets::PlannerItem*>>(_a[1])),(*reinterpret_cast< std::add_pointer_t<int>>(_a[2])),(*reinterpret_cast< std::add_pointer_t<int>>(_a[3])),(*reinterpret_cast< std::add_pointer_t<int>>(_a[4])),(*reinterpret_cast< std::add_pointer_t<int>>(_a[5])),(*reinterpret_cast< std::add_pointer_t<int>>(_a[6])),(*reinterpret_cast< std::add_pointer_t<int>>(_a[7]))); break;
        case 1: _t->itemSize((*reinterpret_cast< std::add_pointer_t<widgets::PlannerItem*>>(_a[1])),(*reinterpret_cast< std::add_pointer_t<int>>(_a[2])),(*reinterpret_cast< std::add_pointer_t<int>>(_a[3])),(*reinterpret_cast< std::add_pointer_t<int>>(_a[4])),(*reinterpret_cast< std::add_pointer_t<int>>(_a[5])),(*reinterpret_cast< std::add_pointer_t<int>>(_a[6]))); break;
        case 2: _t->itemMoving((*reinterpret_cast< std::add_pointer_t<widgets::PlannerItem*>>(_a[1])),(*reinterpret_cast< std::add_pointer_t<int>>(_a[2])),(*reinterpret_cast< std::add_pointer_t<int>>(_a[3])),(*reinterpret_cast< std::add_pointer_t<int>>(_a[4]))); break;
        case 3: _t->itemRightClick((*reinterpret_cast< std::add_pointer_t<widgets::PlannerItem*>>(_a[1]))); break;
        default: ;
        }
    } else if (_c == QMetaObject::IndexOfMethod) {
        // _a[1] holds the address of a member-function pointer. When it equals one of the signals,
        // that signal's index is written through _a[0] and the search ends; otherwise *result
        // keeps whatever the caller put there.
        int *result = reinterpret_cast<int *>(_a[0]);
        {
            using _t = void (PlannerWidget::*)(widgets::PlannerItem * , int , int , int , int , int , int );
            // The pointer type spells out the full parameter list, so only a pointer with exactly
            // this signature can compare equal.
            if (_t _q_method = &PlannerWidget::itemMove; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 0;
                return;
            }
        }
        {
            using _t = void (PlannerWidget::*)(widgets::PlannerItem * , int , int , int , int , int );
            if (_t _q_method = &PlannerWidget::itemSize; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 1;
                return;
            }
        }
        {
            using _t = void (PlannerWidget::*)(widgets::PlannerItem * , int , int , int );
            if (_t _q_method = &PlannerWidget::itemMoving; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 2;
                return;
            }
        }
        {
            using _t = void (PlannerWidget::*)(widgets::PlannerItem * );
            if (_t _q_method = &PlannerWidget::itemRightClick; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 3;
                return;
            }
        }
    }
}

// A QObject whose private data carries a dynamic meta object reports that one instead of the
// static tables.
const QMetaObject *widgets::PlannerWidget::metaObject() const
{
    return QObject::d_ptr->metaObject ? QObject::d_ptr->dynamicMetaObject() : &staticMetaObject;
}

// Answers for this class's own name by comparing with string 0 of the table and hands every other
// name to the base class chain; a null name yields null.
void *widgets::PlannerWidget::qt_metacast(const char *_clname)
{
    if (!_clname) return nullptr;
    if (!strcmp(_clname, qt_meta_stringdata_widgets__PlannerWidget.stringdata0))
        return static_cast<void*>(this);
    return QAbstractScrollArea::qt_metacast(_clname);
}

// The base classes consume method ids first and return what is left, so a negative result means
// the call was handled there and is passed back unchanged. Ids 0 to 3 belong to this class, and
// subtracting 4 passes the remainder on to any subclass.
int widgets::PlannerWidget::qt_metacall(QMetaObject::Call _c, int _id, void **_a)
{
    _id = QAbstractScrollArea::qt_metacall(_c, _id, _a);
    if (_id < 0)
        return _id;
    if (_c == QMetaObject::InvokeMetaMethod) {
        if (_id < 4)
            qt_static_metacall(this, _c, _id, _a);
        _id -= 4;
    } else if (_c == QMetaObject::RegisterMethodArgumentMetaType) {
        // For all four signals, argument-type requests get an empty QMetaType here rather than a
        // call into qt_static_metacall.
        if (_id < 4)
            *reinterpret_cast<QMetaType *>(_a[0]) = QMetaType();
        _id -= 4;
    }
    return _id;
}

// SIGNAL 0
void widgets::PlannerWidget::itemMove(widgets::PlannerItem * _t1, int _t2, int _t3, int _t4, int _t5, int _t6, int _t7)
{
    // Packs the address of each by-value parameter behind a null return slot, so the pointers are
    // valid only while activate runs. The 0 is the signal's local index within this class.
    void *_a[] = { nullptr, const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t1))), const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t2))), const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t3))), const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t4))), const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t5))), const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t6))), const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t7))) };
    QMetaObject::activate(this, &staticMetaObject, 0, _a);
}

// SIGNAL 1
void widgets::PlannerWidget::itemSize(widgets::PlannerItem * _t1, int _t2, int _t3, int _t4, int _t5, int _t6)
{
    // Same packing for six parameters, under local index 1.
    void *_a[] = { nullptr, const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t1))), const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t2))), const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t3))), const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t4))), const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t5))), const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t6))) };
    QMetaObject::activate(this, &staticMetaObject, 1, _a);
}

// SIGNAL 2
void widgets::PlannerWidget::itemMoving(widgets::PlannerItem * _t1, int _t2, int _t3, int _t4)
{
    // Four parameters (item, toBegin, toEnd, toPos by the name indexes) under local index 2.
    void *_a[] = { nullptr, const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t1))), const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t2))), const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t3))), const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t4))) };
    QMetaObject::activate(this, &staticMetaObject, 2, _a);
}

// SIGNAL 3
void widgets::PlannerWidget::itemRightClick(widgets::PlannerItem * _t1)
{
    // Single-parameter signal under local index 3.
    void *_a[] = { nullptr, const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t1))) };
    QMetaObject::activate(this, &staticMetaObject, 3, _a);
}
// Restores the warning state saved by QT_WARNING_PUSH.
QT_WARNING_POP
QT_END_MOC_NAMESPACE
