#include "platform/report/ScriptPrelude.h"

namespace report::prelude {

// Typed arrays and buffers allocate what their argument asks for in one step, and a report has
// no use for them. Every other built-in function that makes or walks a string or list of a
// length the script chooses refuses one longer than `maxItems`: such a call runs in the engine's
// own code, where neither the time limit nor the memory watch can stop it.
const char *const kGuards = R"js((function (global, maxItems, memoryText, apply, defineProperty,
                                          getOwnPropertyDescriptor, ownKeys) {
    "use strict";
    var gone = ["ArrayBuffer", "SharedArrayBuffer", "DataView", "Atomics", "Int8Array",
                "Uint8Array", "Uint8ClampedArray", "Int16Array", "Uint16Array", "Int32Array",
                "Uint32Array", "Float32Array", "Float64Array"];
    for (var g = 0; g < gone.length; ++g)
        delete global[gone[g]];
    function tooBig() {
        throw memoryText;
    }
    function lengthOf(v) {
        return v === null || v === undefined ? 0 : Number(v.length);
    }
    function guard(object, key, check) {
        var d = getOwnPropertyDescriptor(object, key);
        if (!d || typeof d.value !== "function" || key === "constructor")
            return;
        var original = d.value;
        d.value = function () {
            check(this, arguments);
            return apply(original, this, arguments);
        };
        defineProperty(object, key, d);
    }
    function guardAll(object, check) {
        var keys = ownKeys(object);
        for (var k = 0; k < keys.length; ++k)
            guard(object, keys[k], check);
    }
    function receiver(self) {
        if (lengthOf(self) > maxItems)
            tooBig();
    }
    function firstArgument(self, args) {
        if (lengthOf(args[0]) > maxItems)
            tooBig();
    }
    guardAll(String.prototype, receiver);
    guardAll(Array.prototype, receiver);
    guardAll(RegExp.prototype, firstArgument);
    guard(Array, "from", firstArgument);
    guard(JSON, "stringify", firstArgument);
    guard(String.prototype, "repeat", function (self, args) {
        if (lengthOf(self) * Number(args[0]) > maxItems)
            tooBig();
    });
    function padded(self, args) {
        if (Number(args[0]) > maxItems)
            tooBig();
    }
    guard(String.prototype, "padStart", padded);
    guard(String.prototype, "padEnd", padded);
    // Results that grow with what the arguments hold: a replacement may be inserted at every
    // position, and a join or concatenation repeats what its parts hold.
    function replaced(self, args) {
        if (typeof args[1] !== "function"
            && lengthOf(self) * (lengthOf(String(args[1])) + 1) > maxItems)
            tooBig();
    }
    guard(String.prototype, "replace", replaced);
    guard(String.prototype, "replaceAll", replaced);
    if (typeof Symbol === "function" && Symbol.replace !== undefined)
        guard(RegExp.prototype, Symbol.replace, function (self, args) {
            replaced(args[0], [undefined, args[1]]);
        });
    guard(String.prototype, "concat", function (self, args) {
        var total = lengthOf(self);
        for (var i = 0; i < args.length; ++i)
            total += lengthOf(String(args[i]));
        if (total > maxItems)
            tooBig();
    });
    guard(Array.prototype, "concat", function (self, args) {
        var total = lengthOf(self);
        for (var i = 0; i < args.length; ++i)
            total += Array.isArray(args[i]) ? lengthOf(args[i]) : 1;
        if (total > maxItems)
            tooBig();
    });
    var join = getOwnPropertyDescriptor(Array.prototype, "join");
    join.value = function (separator) {
        if (this === null || this === undefined)
            throw new TypeError("Array.prototype.join called on null or undefined");
        if (lengthOf(this) > maxItems)
            tooBig();
        var n = lengthOf(this);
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
                                          memoryText) {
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
                throw memoryText;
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
                throw memoryText;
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

} // namespace report::prelude
