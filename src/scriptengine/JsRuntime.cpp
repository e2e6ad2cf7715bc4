/*
 * Builds one script's engine and carries the bot's calls into it. The constructor runs the
 * bootstrap, which wraps the native object in the frozen `bot` and hands back four invoke
 * functions. Load evaluates the script's source and keeps its file name. Keep numbers a script's
 * functions so the bot can name them later, and Call runs one through the invoke function for its
 * number of arguments. Errors come back as a message and, through LineIn, the line in the script's
 * own file, or 0 when no frame of that file is found.
 */
#include "scriptengine/JsRuntime.h"

#include "scriptengine/NativeBot.h"

namespace zarivok {
namespace {

// Runs once in every engine, before the script. Strict, so that nothing the script is handed
// leads back to the native object through a function's caller or arguments; what it uses of
// the built-ins is taken before the script could replace them.
constexpr char kBootstrap[] = R"js(
(function (native) {
    'use strict';
    var apply = Reflect.apply, stringify = JSON.stringify, parse = JSON.parse;
    var freeze = Object.freeze, define = Object.defineProperty;
    var store = freeze({
        get: function (key) {
            var json = native.storeGet(key);
            return json === undefined ? undefined : parse(json)[0];
        },
        set: function (key, value) {
            var json = value === undefined ? undefined : stringify([value]);
            if (json === undefined || stringify(value) === undefined) {
                throw new TypeError('bot.store.set: the value must be a JSON value');
            }
            native.storeSet(key, json);
        },
        remove: function (key) { native.storeRemove(key); }
    });
    var bot = {
        on: function (event, handler) { native.on(event, handler); },
        command: function (word, handler, options) { native.command(word, handler, options); },
        say: function (text) { return native.say(text); },
        whisper: function (user, text) { return native.whisper(user, text); },
        kick: function (user, reason) { return native.kick(user, reason); },
        ban: function (user, reason) { return native.ban(user, reason); },
        users: function () { return native.users(); },
        isListed: function (name) { return native.isListed(name); },
        print: function (text) { native.print(text); },
        after: function (ms, fn) { return native.after(ms, fn); },
        every: function (ms, fn) { return native.every(ms, fn); },
        cancel: function (id) { native.cancel(id); },
        store: store
    };
    define(bot, 'name', { get: function () { return native.name(); }, enumerable: true });
    define(bot, 'channel', { get: function () { return native.channel(); }, enumerable: true });
    define(bot, 'trigger', { get: function () { return native.trigger(); }, enumerable: true });
    // One per number of arguments: no array is made for a call, and a function sees exactly the
    // arguments its event has.
    var report = function (error) {
        var text = 'an exception', stack = '';
        try { text = String(error); } catch (ignored) {}
        try {
            if (error !== null && typeof error === 'object' && typeof error.stack === 'string') {
                stack = error.stack;
            }
        } catch (ignored) {}
        return [text, stack];
    };
    var invoke = [
        function (fn) { try { fn(); } catch (e) { return report(e); } },
        function (fn, a) { try { fn(a); } catch (e) { return report(e); } },
        function (fn, a, b) { try { fn(a, b); } catch (e) { return report(e); } },
        function (fn, a, b, c) { try { fn(a, b, c); } catch (e) { return report(e); } }
    ];
    return [freeze(bot), invoke];
})
)js";

// The first frame of a stack that belongs to the script's own file: "fn@file:NAME:LINE" in a
// thrown error's stack, "fn:LINE:COLUMN:file:NAME" in what evaluate reports. Read by hand: a
// regular expression's compiled matcher reads past the text's end, which memcheck reports.
int LineIn(const QString& stack, const QString& fileName) {
    // Both forms must name the file exactly, so frames of other files, such as the bootstrap named
    // "bot", are passed over.
    static const QString kThrown = QStringLiteral("@file:");
    static const QString kReported = QStringLiteral(":file:");
    for (const QString& frame : stack.split(u'\n')) {
        qsizetype at = frame.indexOf(kThrown);
        if (at >= 0) {
            // The last colon ends the name, so a name holding colons still matches: in
            // "f@file:x.js:12" the name runs from index 7 to the colon at 11, and 12 follows it.
            const qsizetype colon = frame.lastIndexOf(u':');
            if (colon > at + kThrown.size() &&
                QStringView(frame).sliced(at + kThrown.size(), colon - at - kThrown.size()) ==
                    fileName) {
                return QStringView(frame).sliced(colon + 1).toInt();
            }
            // A thrown frame of another file is not read again as a reported one.
            continue;
        }
        at = frame.indexOf(kReported);
        if (at < 0 || QStringView(frame).sliced(at + kReported.size()) != fileName) continue;
        const QStringView head = QStringView(frame).first(at);
        const qsizetype column = head.lastIndexOf(u':');
        if (column <= 0) continue;
        const qsizetype line = head.first(column).lastIndexOf(u':');
        return head.sliced(line + 1, column - line - 1).toInt();
    }
    // Report leaves the line out when it is 0.
    return 0;
}

}  // namespace

JsRuntime::JsRuntime(ScriptServices& services)
    : native_(std::make_unique<NativeBot>(*this, services)) {
    // The bootstrap is evaluated as file "bot" and called once with the native object as its only
    // argument. Element 0 of its result becomes the global bot, and element 1 holds the invoke
    // functions by number of arguments.
    const QJSValue bootstrap =
        engine_.evaluate(QString::fromLatin1(kBootstrap), QStringLiteral("bot"));
    const QJSValue made = bootstrap.call({engine_.newQObject(native_.get())});
    engine_.globalObject().setProperty(QStringLiteral("bot"), made.property(0));
    for (quint32 arity = 0; arity < invoke_.size(); ++arity) {
        invoke_[arity] = made.property(1).property(arity);
    }
}

JsRuntime::~JsRuntime() = default;

// Numbers start at 1 and are never given twice, even after Forget, so a stale number finds nothing
// in Call.
int JsRuntime::Keep(const QJSValue& function) {
    functions_[++nextFunction_] = function;
    return nextFunction_;
}

std::optional<ScriptError> JsRuntime::Load(const QString& source, const QString& fileName) {
    // Kept so that Call can pick out the script's own frames in a handler's stack.
    fileName_ = fileName;
    QStringList trace;
    const QJSValue result = engine_.evaluate(source, fileName, 1, &trace);
    // An uncaught exception fills trace; either that or an Error result fails the load.
    // interrupted stays false here: the caller's watchdog decides that.
    if (trace.isEmpty() && !result.isError()) return std::nullopt;
    return ScriptError{result.toString(), LineIn(trace.join(u'\n'), fileName), false};
}

std::optional<ScriptError> JsRuntime::Call(int function, const QVariantList& arguments) {
    const auto found = functions_.find(function);
    // An unknown number (a forgotten function) and four or more arguments are both ignored:
    // nothing runs and nothing is reported.
    if (found == functions_.end()) return std::nullopt;
    if (arguments.size() >= static_cast<qsizetype>(invoke_.size())) return std::nullopt;
    QJSValueList own;
    // The kept list is used unless a call already holds it. callArgumentsTaken_ stays set until
    // the invoke returns, so a call made from inside another gets its own list.
    const bool reuse = !callArgumentsTaken_;
    QJSValueList& list = reuse ? callArguments_ : own;
    callArgumentsTaken_ = true;
    // Held in the list: the function may cancel itself and be forgotten while it runs.
    list.append(found->second);
    for (const QVariant& argument : arguments) {
        // The events' arguments are texts and whole numbers.
        if (argument.typeId() == QMetaType::Int) {
            list.append(QJSValue(argument.toInt()));
        } else {
            list.append(Text(argument.toString()));
        }
    }
    // The list is the function and then its arguments, so invoke_[n] gets fn and n values. It
    // gives undefined when fn returns normally, and report's [text, stack] when fn throws.
    const QJSValue outcome = invoke_[static_cast<size_t>(arguments.size())].call(list);
    list.clear();  // keeps its capacity
    // Only the call that took the kept list hands it back.
    if (reuse) callArgumentsTaken_ = false;
    if (outcome.isUndefined()) return std::nullopt;
    // An Error value from the call itself, not one caught in the wrapper, has no stack to read, so
    // its line is 0.
    if (outcome.isError()) return ScriptError{outcome.toString(), 0, false};
    return ScriptError{outcome.property(0).toString(),
                       LineIn(outcome.property(1).toString(), fileName_), false};
}

QJSValue JsRuntime::Text(const QString& text) {
    // Texts over 24 characters are made fresh each time; shorter ones are shared through the
    // cache.
    if (text.size() > kShortText) return QJSValue(text);
    const auto found = shortTexts_.constFind(text);
    if (found != shortTexts_.constEnd()) return *found;
    // At 512 entries the whole cache is emptied, not one entry, before the new text is added.
    if (shortTexts_.size() >= kShortTexts) shortTexts_.clear();
    return *shortTexts_.insert(text, engine_.toScriptValue(text));
}

std::unique_ptr<ScriptRuntime> MakeJsRuntime(ScriptServices& services) {
    return std::make_unique<JsRuntime>(services);
}

}  // namespace zarivok
