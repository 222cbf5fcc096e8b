/*
 * Holds the JavaScript that shapes a report's engine before template code runs, and the host
 * functions that pass it its limits. installGuards evaluates the guards text and calls the
 * function it yields. It passes the global object, the limits, the refusal messages and built-ins
 * read from the global object as it stands at that moment, so the guards hold their own
 * references. The runner text yields the call and run entries that invoke a template function and
 * flatten its result into an array of kinds and values. The user-function text wraps the bridge so
 * a script hands the host only plain copies.
 */
#include "platform/report/ScriptPrelude.h"

#include <QJSEngine>
#include <QLocale>

namespace report::prelude {

// Typed arrays and buffers allocate what their argument asks for in one step, and proxies can
// chain without end through the engine's own recursion or answer one thing to a check and
// another to the call; a report has no use for either. Every built-in function that makes or
// walks a text or list of a length the script chooses refuses one longer than `maxItems`: such
// a call runs in the engine's own code, where neither the time limit nor the memory watch can
// stop it. A function whose work is bounded by what it is handed (adding or taking one item) is
// left as it is. The values a check reads are read once and handed on, so a value that changes
// when read again cannot pass the check and then be something else. A guard takes no copy of
// its arguments: it names as many as the function uses, so a call costs little more than the
// function itself; only functions that count their arguments see them as they came.
const char *const kGuards = R"js((function (global, maxItems, refusal, maxNormalized,
                                          normalizedRefusal, maxPattern, patternRefusal,
                                          codeRefusal, apply, bind, call, construct,
                                          defineProperty, getOwnPropertyDescriptor, ownKeys,
                                          getPrototypeOf) {
    "use strict";
    // Taken now: the guards must not call what a template may replace later.
    var Number = global.Number, String = global.String, TypeError = global.TypeError;
    var isArray = global.Array.isArray, Object = global.Object;
    var hasOwn = apply(bind, call, [Object.prototype.hasOwnProperty]);
    var keysOf = Object.keys;
    var gone = ["ArrayBuffer", "SharedArrayBuffer", "DataView", "Atomics", "Int8Array",
                "Uint8Array", "Uint8ClampedArray", "Int16Array", "Uint16Array", "Int32Array",
                "Uint32Array", "Float32Array", "Float64Array", "Proxy"];
    for (var g = 0; g < gone.length; ++g)
        delete global[gone[g]];
    function tooBig() {
        throw refusal;
    }
    // Code made from a text would be compiled in the engine's own code, where the time limit
    // cannot stop it, and a long text takes many times the limit to compile; a report's code is
    // all in its template. The constructors keep their prototypes, so `instanceof` and the
    // functions' own methods work as before.
    function refusing(prototype) {
        var refuse = function () {
            throw codeRefusal;
        };
        defineProperty(refuse, "prototype", {value: prototype, writable: false});
        defineProperty(prototype, "constructor", {value: refuse});
        return refuse;
    }
    defineProperty(global, "Function", {value: refusing(global.Function.prototype)});
    refusing(getPrototypeOf(function* () {}));
    defineProperty(global, "eval", {value: function (text) {
        if (typeof text !== "string")
            return text;
        throw codeRefusal;
    }});
    // A pattern is compiled and matched in the engine's own code, whose time and stack grow with
    // the pattern's groups and repetitions far faster than with its length (a few hundred
    // repeated groups break the engine's matcher), so every pattern that is compiled or matched
    // is short, a template's own literals included.
    var NativeRegExp = global.RegExp, regExpPrototype = NativeRegExp.prototype;
    var sourceOf = getOwnPropertyDescriptor(regExpPrototype, "source").get;
    // The length of a regular expression's source, or -1 for any other value: the engine tells,
    // not a property a script can set.
    function sourceLength(v) {
        if ((typeof v !== "object" && typeof v !== "function") || v === null
            || v === regExpPrototype)
            return -1;
        try {
            return apply(sourceOf, v, []).length;
        } catch (notRegExp) {
            return -1;
        }
    }
    // A regular expression about to be matched, or any other value, which is not compiled.
    function matched(v) {
        if (sourceLength(v) > maxPattern)
            throw patternRefusal;
        return v;
    }
    // What the engine compiles into a pattern: a regular expression as it is, anything else but
    // undefined as the text it stands for, converted here once.
    function patternOf(v) {
        var length = sourceLength(v);
        if (length < 0 && v !== undefined) {
            v = String(v);
            length = v.length;
        }
        if (length > maxPattern)
            throw patternRefusal;
        return v;
    }
    function flagsOf(v) {
        return v === undefined ? v : textOf(v);
    }
    var guardedRegExp = function RegExp(pattern, flags) {
        return construct(NativeRegExp, [patternOf(pattern), flagsOf(flags)],
                         new.target === undefined ? NativeRegExp : new.target);
    };
    var statics = ownKeys(NativeRegExp);
    if (typeof global.Symbol === "function" && global.Symbol.species !== undefined)
        statics[statics.length] = global.Symbol.species;
    for (var r = 0; r < statics.length; ++r) {
        var staticProperty = getOwnPropertyDescriptor(NativeRegExp, statics[r]);
        if (staticProperty && statics[r] !== "prototype" && statics[r] !== "name"
            && statics[r] !== "length")
            defineProperty(guardedRegExp, statics[r], staticProperty);
    }
    defineProperty(guardedRegExp, "prototype", {value: regExpPrototype, writable: false});
    defineProperty(regExpPrototype, "constructor", {value: guardedRegExp});
    defineProperty(global, "RegExp", {value: guardedRegExp});
    guard(regExpPrototype, "compile", function (original, invoke) {
        return function (pattern, flags) {
            return invoke(this, patternOf(pattern), flagsOf(flags));
        };
    });
    // Puts `wrap(original, invoke)` in place of the function at `key`; `invoke(self, ...)`
    // calls the original, whatever a template does later to the language's own functions.
    function guard(object, key, wrap) {
        var d = getOwnPropertyDescriptor(object, key);
        if (!d || typeof d.value !== "function" || key === "constructor")
            return;
        d.value = wrap(d.value, apply(bind, call, [d.value]));
        defineProperty(object, key, d);
    }
    // `check(self)` gives the receiver to call the function with; the function reads no more
    // than three arguments and takes a missing one as undefined.
    function onReceiver(check) {
        return function (original, invoke) {
            return function (a, b, c) {
                return invoke(check(this), a, b, c);
            };
        };
    }
    // The same for a function that counts its arguments.
    function onReceiverCounted(check) {
        return function (original) {
            return function () {
                return apply(original, check(this), arguments);
            };
        };
    }
    // Conversions are left as they are: a text's own conversion is what textOf() calls.
    function guardAll(object, wrap, counted, free) {
        var keys = ownKeys(object);
        for (var k = 0; k < keys.length; ++k) {
            var key = keys[k];
            if (key === "toString" || key === "valueOf" || free.indexOf(key) >= 0)
                continue;
            guard(object, key, counted.indexOf(key) >= 0 ? onReceiverCounted(wrap) : onReceiver(wrap));
        }
    }
    // A text method's receiver or argument, as the text it stands for.
    function textOf(v) {
        if (v === null || v === undefined)
            throw new TypeError("a text was expected, not " + v);
        var s = typeof v === "string" ? v : String(v);
        if (s.length > maxItems)
            tooBig();
        return s;
    }
    // The length of a list or list-like object: it must be a plain number, not one a getter or
    // a conversion computes.
    function lengthOf(v) {
        if (v === null || v === undefined)
            return 0;
        if (typeof v === "string" || isArray(v))
            return v.length;
        if (typeof v !== "object" && typeof v !== "function")
            return 0;
        for (var o = v; o !== null; o = getPrototypeOf(o)) {
            var d = getOwnPropertyDescriptor(o, "length");
            if (!d)
                continue;
            if (!hasOwn(d, "value") || typeof d.value !== "number")
                throw new TypeError("a list's length must be a plain number");
            return d.value;
        }
        return 0;
    }
    function list(self) {
        if (lengthOf(self) > maxItems)
            tooBig();
        return self;
    }
    // The number of indexed properties a value holds of its own, which a function walking its
    // keys visits: a text's characters, a text object's or a list's length.
    function ownLength(v) {
        if (typeof v === "string")
            return v.length;
        if ((typeof v !== "object" && typeof v !== "function") || v === null || !hasOwn(v, "length"))
            return 0;
        var d = getOwnPropertyDescriptor(v, "length");
        return typeof d.value === "number" ? d.value : 0;
    }
    function walked(v) {
        if (ownLength(v) > maxItems)
            tooBig();
        return v;
    }
    // A replacement may be inserted at every position of the text.
    function replacing(s, replacement) {
        if (typeof replacement === "function")
            return replacement;
        var r = String(replacement);
        if (s.length * (r.length + 1) > maxItems)
            tooBig();
        return r;
    }
    guardAll(String.prototype, textOf, [], ["concat", "repeat", "padStart", "padEnd", "replace",
                                            "replaceAll", "normalize", "split", "match",
                                            "matchAll", "search"]);
    guardAll(Array.prototype, list, ["unshift", "splice", "reduce", "reduceRight", "lastIndexOf"],
             ["push", "pop", "concat", "join"]);
    guard(Array, "from", function (original, invoke) {
        return function (items, map, self) {
            if (lengthOf(items) > maxItems)
                tooBig();
            return invoke(this, items, map, self);
        };
    });
    // A regular expression's methods take the text first.
    function textFirst(original, invoke) {
        return function (s, b) {
            return invoke(matched(this), textOf(s), b);
        };
    }
    var textMethods = ["exec", "test"];
    if (typeof global.Symbol === "function") {
        var symbols = ["match", "matchAll", "search", "split"];
        for (var m = 0; m < symbols.length; ++m) {
            if (global.Symbol[symbols[m]] !== undefined)
                textMethods[textMethods.length] = global.Symbol[symbols[m]];
        }
        guard(regExpPrototype, global.Symbol.replace, function (original, invoke) {
            return function (text, replacement) {
                var s = textOf(text);
                return invoke(matched(this), s, replacing(s, replacement));
            };
        });
    }
    for (var t = 0; t < textMethods.length; ++t)
        guard(regExpPrototype, textMethods[t], textFirst);
    guard(String.prototype, "repeat", function (original, invoke) {
        return function (times) {
            var s = textOf(this);
            var count = Number(times);
            if (s.length * count > maxItems)
                tooBig();
            return invoke(s, count);
        };
    });
    function padded(original, invoke) {
        return function (to, filler) {
            var length = Number(to);
            if (length > maxItems)
                tooBig();
            return invoke(textOf(this), length, filler);
        };
    }
    guard(String.prototype, "padStart", padded);
    guard(String.prototype, "padEnd", padded);
    function replaced(original, invoke) {
        return function (pattern, replacement) {
            var s = textOf(this);
            return invoke(s, matched(pattern), replacing(s, replacement));
        };
    }
    guard(String.prototype, "replace", replaced);
    guard(String.prototype, "replaceAll", replaced);
    guard(String.prototype, "split", function (original, invoke) {
        return function (separator, limit) {
            return invoke(textOf(this), matched(separator), limit);
        };
    });
    // The text methods that compile a pattern from any value but a regular expression, unless
    // the value matches by a method of its own at `symbol`.
    function compiling(symbol) {
        return function (original, invoke) {
            return function (pattern) {
                var s = textOf(this);
                if (typeof pattern === "object" && pattern !== null && sourceLength(pattern) < 0) {
                    var own = symbol === undefined ? undefined : pattern[symbol];
                    if (own !== undefined && own !== null)
                        return apply(own, pattern, [this]);
                }
                return invoke(s, patternOf(pattern));
            };
        };
    }
    var compilers = ["match", "matchAll", "search"];
    for (var p = 0; p < compilers.length; ++p) {
        guard(String.prototype, compilers[p],
              compiling(typeof global.Symbol === "function" ? global.Symbol[compilers[p]]
                                                            : undefined));
    }
    // Normalizing takes time that grows with the square of the text's length.
    guard(String.prototype, "normalize", function (original, invoke) {
        return function (form) {
            var s = textOf(this);
            if (s.length > maxNormalized)
                throw normalizedRefusal;
            return invoke(s, form);
        };
    });
    guard(String.prototype, "concat", function (original) {
        return function () {
            var parts = [];
            var total = 0;
            for (var i = 0; i < arguments.length; ++i) {
                parts[i] = textOf(arguments[i]);
                total += parts[i].length;
            }
            var s = textOf(this);
            if (s.length + total > maxItems)
                tooBig();
            return apply(original, s, parts);
        };
    });
    guard(Array.prototype, "concat", function (original) {
        return function () {
            var total = lengthOf(this);
            for (var i = 0; i < arguments.length; ++i)
                total += isArray(arguments[i]) ? lengthOf(arguments[i]) : 1;
            if (total > maxItems)
                tooBig();
            return apply(original, this, arguments);
        };
    });
    // Functions that walk every key of what they are handed.
    var walkers = ["keys", "values", "entries", "getOwnPropertyNames", "getOwnPropertySymbols",
                   "getOwnPropertyDescriptors",
                   "freeze", "seal", "isFrozen", "isSealed"];
    for (var w = 0; w < walkers.length; ++w) {
        guard(Object, walkers[w], function (original, invoke) {
            return function (v) {
                return invoke(this, walked(v));
            };
        });
    }
    guard(global.Reflect, "ownKeys", function (original, invoke) {
        return function (v) {
            return invoke(this, walked(v));
        };
    });
    function walkedSecond(original, invoke) {
        return function (a, b) {
            return invoke(this, a, walked(b));
        };
    }
    guard(Object, "defineProperties", walkedSecond);
    guard(Object, "create", walkedSecond);
    guard(Object, "assign", function (original) {
        return function () {
            for (var i = 1; i < arguments.length; ++i)
                walked(arguments[i]);
            return apply(original, this, arguments);
        };
    });
    // Texts the engine reads or writes out in one step.
    guard(JSON, "parse", function (original, invoke) {
        return function (text, reviver) {
            return invoke(this, textOf(String(text)), reviver);
        };
    });
    var coded = ["escape", "unescape", "encodeURI", "encodeURIComponent", "decodeURI",
                 "decodeURIComponent"];
    for (var c = 0; c < coded.length; ++c) {
        guard(global, coded[c], function (original, invoke) {
            return function (text) {
                return invoke(this, textOf(String(text)));
            };
        });
    }
    // The engine's own promise functions fail in its own code when called on anything but a
    // constructor; `all` and `race` walk every item of what they are handed.
    function promised(walks) {
        return function (original, invoke) {
            return function (v) {
                if (typeof this !== "function")
                    throw new TypeError("a promise function must be called on a constructor");
                return invoke(this, walks ? walked(v) : v);
            };
        };
    }
    if (typeof global.Promise === "function") {
        guard(global.Promise, "resolve", promised(false));
        guard(global.Promise, "reject", promised(false));
        guard(global.Promise, "all", promised(true));
        guard(global.Promise, "race", promised(true));
    }
    // What a value holds, counted before the engine writes it out.
    guard(JSON, "stringify", function (original, invoke) {
        return function (value, replacer, space) {
            var count = 0;
            var pending = [value];
            while (pending.length > 0) {
                var v = pending[pending.length - 1];
                pending.length -= 1;
                if (typeof v !== "object" || v === null)
                    continue;
                var keys = isArray(v) ? null : keysOf(walked(v));
                var n = keys === null ? v.length : keys.length;
                count += n + 1;
                if (count > maxItems)
                    tooBig();
                for (var i = 0; i < n; ++i)
                    pending[pending.length] = v[keys === null ? i : keys[i]];
            }
            return invoke(this, value, replacer, space);
        };
    });
    // Joined here rather than by the engine, which cannot be stopped while it repeats a long
    // text many times over.
    var join = getOwnPropertyDescriptor(Array.prototype, "join");
    join.value = function (separator) {
        var n = lengthOf(this);
        if (this === null || this === undefined)
            throw new TypeError("Array.prototype.join called on null or undefined");
        if (n > maxItems)
            tooBig();
        var between = separator === undefined ? "," : String(separator);
        var out = "";
        for (var i = 0; i < n; ++i) {
            if (i > 0)
                out += between;
            var e = this[i];
            if (e !== null && e !== undefined)
                out += String(e);
            if (out.length > maxItems)
                tooBig();
        }
        return out;
    };
    defineProperty(Array.prototype, "join", join);
}))js";

// Calls template code and reads back what it left as plain values, catching whatever it throws,
// with the language's own functions taken before any template could replace them. The template
// function comes as `this`, its arguments first, so the host passes everything in one call.
// Answers are [true, kind, value, ...] (kind 0: undefined or null, 1: a text, number or Boolean,
// 2: a date as milliseconds since the epoch) or [false, message].
const char *const kRunner = R"js((function (apply, getTime, Date, String, isArray, arrayToString,
                                          arrayJoin, toPrimitive, maxDepth, maxItems,
                                          refusal) {
    "use strict";
    // An array that converts as the language does is walked here, with a bound on its nesting:
    // the engine's own conversion recurses without one.
    function plainList(v) {
        return isArray(v) && v.toString === arrayToString && v.join === arrayJoin
            && (toPrimitive === undefined || v[toPrimitive] === undefined);
    }
    function text(v, level) {
        if (typeof v !== "object" || v === null || !plainList(v))
            return String(v);
        if (level >= maxDepth)
            throw "the value is nested too deeply (more than " + maxDepth + " levels)";
        var out = "";
        var n = v.length;
        for (var i = 0; i < n; ++i) {
            var e = v[i];
            if (i > 0)
                out += ",";
            if (e !== null && e !== undefined)
                out += text(e, level + 1);
            if (out.length > maxItems)
                throw refusal;
        }
        return out;
    }
    // Appends the kind and the plain value of `v`.
    function put(out, v) {
        var type = typeof v;
        if (v === null || v === undefined) {
            out[out.length] = 0;
            out[out.length] = null;
        } else if (type === "string" || type === "number" || type === "boolean") {
            if (type === "string" && v.length > maxItems)
                throw refusal;
            out[out.length] = 1;
            out[out.length] = v;
        } else {
            var time = v instanceof Date ? apply(getTime, v, []) : NaN;
            out[out.length] = time === time ? 2 : 1;
            out[out.length] = time === time ? time : text(v, 0);
        }
    }
    function failed(e) {
        try {
            return [false, String(e)];
        } catch (again) {
            return [false, "an exception was thrown"];
        }
    }
    // Filling a list runs the setters a script may have put on Array.prototype's indexes; one
    // that swallows a value would shift everything after it.
    function whole(out, length) {
        if (out.length !== length)
            throw "a script changed Array.prototype";
        return out;
    }
    // The arguments from `first` to `end`, after `head` when one is given.
    function list(all, first, end, head) {
        var out = head === undefined ? [] : [head];
        for (var i = first; i < end; ++i)
            out[out.length] = all[i];
        return whole(out, end - first + (head === undefined ? 0 : 1));
    }
    return {
        // (args...): [true, kind, value]
        call: function () {
            try {
                var answer = [true];
                put(answer, apply(this, undefined, list(arguments, 0, arguments.length)));
                return whole(answer, 3);
            } catch (e) {
                return failed(e);
            }
        },
        // (args..., initial, ..., names): `self` is made of the named properties with their
        // initial values and comes first; the answer gives for each property its kind plus 4
        // when it changed and 8 when it is true, and its value.
        run: function () {
            try {
                var names = arguments[arguments.length - 1];
                var count = names.length;
                var first = arguments.length - 1 - count;
                var self = {};
                for (var i = 0; i < count; ++i)
                    self[names[i]] = arguments[first + i];
                apply(this, undefined, list(arguments, 0, first, self));
                var answer = [true];
                for (i = 0; i < count; ++i) {
                    var v = self[names[i]];
                    put(answer, v);
                    answer[answer.length - 2] += (v !== arguments[first + i] ? 4 : 0) + (v ? 8 : 0);
                }
                return whole(answer, 1 + 2 * count);
            } catch (e) {
                return failed(e);
            }
        }
    };
}))js";

// A user function as the scripts see it: the bridge is held in the closure only. The host gets
// a copy of the arguments made of plain values, so converting them runs no script and has a
// bounded depth.
const char *const kUserFunction = R"js((function (host, index, isArray, keys, defineProperty,
                                               Date, maxDepth) {
    "use strict";
    function put(out, key, value) {
        defineProperty(out, key, {value: value, writable: true, enumerable: true,
                                  configurable: true});
    }
    function copy(v, level) {
        if (typeof v === "function" || typeof v === "symbol")
            return undefined;
        if (typeof v !== "object" || v === null || v instanceof Date)
            return v;
        if (level >= maxDepth)
            throw "the value is nested too deeply (more than " + maxDepth + " levels)";
        var out;
        if (isArray(v)) {
            out = [];
            var n = v.length;
            for (var i = 0; i < n; ++i)
                put(out, i, copy(v[i], level + 1));
        } else {
            out = {};
            var k = keys(v);
            for (var j = 0; j < k.length; ++j)
                put(out, k[j], copy(v[k[j]], level + 1));
        }
        return out;
    }
    return function () {
        var args = [];
        for (var i = 0; i < arguments.length; ++i)
            put(args, i, copy(arguments[i], 1));
        return host.call(index, args);
    };
}))js";

// The message the guards throw when one call would make or walk more than `limit` characters or
// items. It is thrown as a plain string, not an error object. The runner's put() and text() throw
// the same kind of message for a result too long to hand back. Unless the script catches it, it
// reaches the runner's failed(), which turns it into [false, message], and ScriptEngine's check()
// then raises that as a ScriptFailure.
QString refusal(int limit)
{
    // QLocale(English) fixes the digit grouping whatever the system's locale. A limit of 1,048,576
    // (1 << 20, the item limit ScriptEngine passes) reads "at most 1,048,576 characters or items".
    // installGuards also calls this with the normalize limit in place of the item limit, so
    // normalize's message names that number instead.
    return QStringLiteral("a text or list is too long: one call may take at most %1 characters or "
                          "items")
        .arg(QLocale(QLocale::English).toString(limit));
}

// The message for a pattern over kMaxPattern characters. The guards throw it from matched(), for a
// regular expression about to be matched whose source, as the engine reports it, is too long. They
// also throw it from patternOf(), for any value about to be compiled into a pattern, a
// non-expression being converted to its text once first. Because exec, test and the symbol methods
// check their receiver, a template's own literal over the limit is refused when it is used, not
// when it is written.
QString patternRefusal()
{
    // QString::arg with an int inserts the number without digit grouping, unlike refusal(), so
    // this message shows the bare count. The guards compare with `>`, so a source of exactly
    // kMaxPattern characters passes and one of kMaxPattern + 1 is refused.
    return QStringLiteral("a regular expression is too long: a pattern may have at most %1 "
                          "characters")
        .arg(kMaxPattern);
}

// The message thrown when a script tries to compile code from a text. The guards raise it in three
// places. The first is the global Function, replaced by a constructor that only throws but keeps
// Function.prototype. The second is the generator function constructor, reached through its
// prototype's constructor property. The third is eval, which hands back any non-string argument
// unchanged, as the language's eval does, and throws for every string.
QString codeRefusal()
{
    // The refusal reaches scripts only: ScriptEngine::compile builds template functions with the
    // Function constructor it took before installGuards ran, so the host's own compiling goes on
    // as before.
    return QStringLiteral("a script cannot compile code from a text (eval, Function or another "
                          "function constructor)");
}

// Runs the guards on `js` with `maxItems` as the item limit. It reads Object, Reflect and
// Function.prototype from the global object as they are when called, so it must run before any
// template code could have replaced them. ScriptEngine's constructor calls it after taking the
// reserve maker and its own Function constructor, because afterwards the global Function only
// throws codeRefusal(). Every value read from the global object after this returns is the guarded
// one; the Array.prototype join handed to the runner is an example.
void installGuards(QJSEngine &js, int maxItems)
{
    // The global object itself goes to the guards. They delete the typed arrays, buffers, Atomics
    // and Proxy from it and redefine Function, eval and RegExp on it with defineProperty. The
    // other guards change prototypes and static functions in place, so they hold for every later
    // script of this engine.
    QJSValue global = js.globalObject();
    // Object gives defineProperty, getOwnPropertyDescriptor and getPrototypeOf. lengthOf() walks
    // the prototype chain with the last two and accepts only a data property holding a number. A
    // length defined by a getter throws a TypeError instead of being read, so no conversion or
    // getter runs between the check and the call.
    const QJSValue object = global.property(QStringLiteral("Object"));
    // Reflect gives apply, construct and ownKeys. construct builds the native RegExp with
    // new.target kept when present, so a class extending the guarded RegExp still gets its own
    // prototype. ownKeys lists symbol keys as well as names, so guardAll also wraps symbol-keyed
    // methods, and the statics copied onto the replacement RegExp come from the same list.
    const QJSValue reflect = global.property(QStringLiteral("Reflect"));
    // bind and call are read from Function.prototype, which the replacement Function keeps as its
    // prototype. apply(bind, call, [f]) amounts to call.bind(f), a function whose first argument
    // becomes f's receiver. For repeat, invoke(s, count) runs the original repeat with `this` as
    // s, and hasOwn(d, "value") runs hasOwnProperty on d. The bound function holds its own
    // references, so a template that later replaces Function.prototype.call leaves every guard's
    // invoke as it was.
    const QJSValue function
        = global.property(QStringLiteral("Function")).property(QStringLiteral("prototype"));
    // The arguments must match the guards function's sixteen parameters one for one, by position.
    // A shifted argument would hand, for instance, a message where a limit is compared. With
    // maxItems at 1,048,576, "ab".repeat(600000) asks for 2 × 600,000 = 1,200,000 characters, so
    // the guard throws before the engine's own code runs. A replace on a 1,000-character text with
    // a 1,999-character replacement is refused too, since 1,000 × (1,999 + 1) = 2,000,000 exceeds
    // the limit.
    js.evaluate(QString::fromLatin1(kGuards))
        .call({global, maxItems, refusal(maxItems), kMaxNormalized, refusal(kMaxNormalized),
               kMaxPattern, patternRefusal(), codeRefusal(),
               reflect.property(QStringLiteral("apply")), function.property(QStringLiteral("bind")),
               function.property(QStringLiteral("call")),
               reflect.property(QStringLiteral("construct")),
               object.property(QStringLiteral("defineProperty")),
               object.property(QStringLiteral("getOwnPropertyDescriptor")),
               reflect.property(QStringLiteral("ownKeys")),
               object.property(QStringLiteral("getPrototypeOf"))});
}

} // namespace report::prelude
