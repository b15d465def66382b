// A recording stand-in of the interpolation library: every call with its
// arguments as texts, in call order, answering the code the test chose.
// Installed for as long as the recorder lives.
#pragma once

#include "projects/ucal32_calls.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

// One recorded call: the export's name and its arguments each turned into text, with numbers in
// decimal; only CalRunAwaySetup's record carries the sink pointer it was given.
struct Ucal32Call {
    QString function;
    QStringList arguments;
    const Mvp5ProgressSink *sink = nullptr;  // CalRunAwaySetup's argument
};

// Construction makes this recorder the target of every static export and destruction clears it, so
// one recorder is live at a time; the exports read current() without a check and need a live
// recorder while the library is called.
class Ucal32Recorder {
public:
    Ucal32Recorder() { current() = this; }
    ~Ucal32Recorder() { current() = nullptr; }
    Ucal32Recorder(const Ucal32Recorder &) = delete;
    Ucal32Recorder &operator=(const Ucal32Recorder &) = delete;

    // The calls of the five steps (without the progress calls).
    std::vector<Ucal32Call> steps() const {
        // lastRefusal records no call and the RunAway exports are filtered out, so only CalAll,
        // CalAssisted, CalRatio, CalGrid and CalImage pass.
        std::vector<Ucal32Call> found;
        for (const Ucal32Call &c : calls)
            if (c.function.startsWith(QLatin1String("Cal")) && !c.function.startsWith(QLatin1String("CalRunAway")))
                found.push_back(c);
        return found;
    }

    std::vector<Ucal32Call> calls;
    // The code every step returns, read after duringStep has run, so the hook may change the
    // answer of the very call it runs in.
    int32_t answer = 0;
    // The words CalLastRefusal gives.
    QByteArray refusal;
    // Called inside every step, as the library's progress would be.
    std::function<void()> duringStep;

private:
    static Ucal32Recorder *&current() {
        static Ucal32Recorder *r = nullptr;
        return r;
    }
    static QString t(const char *text) { return QString::fromUtf8(text); }
    static QString n(int32_t value) { return QString::number(value); }
    // The call is pushed before duringStep runs, so the hook already sees its own call as the last
    // entry of calls.
    static int32_t step(const char *function, QStringList arguments) {
        current()->calls.push_back({QString::fromLatin1(function), std::move(arguments)});
        if (current()->duringStep) current()->duringStep();
        return current()->answer;
    }
    static int32_t all(const char *a, int32_t b, const char *c, const char *d, const char *e, int32_t f, const char *g,
                       const char *h, const char *i, const char *j, int32_t k, const char *l, int32_t m, const char *o,
                       const char *p) {
        return step("CalAll",
                    {t(a), n(b), t(c), t(d), t(e), n(f), t(g), t(h), t(i), t(j), n(k), t(l), n(m), t(o), t(p)});
    }
    static int32_t assisted(const char *a, int32_t b, const char *c, const char *d, const char *e, const char *f) {
        return step("CalAssisted", {t(a), n(b), t(c), t(d), t(e), t(f)});
    }
    static int32_t ratio(int32_t a, int32_t b, const char *c, const char *d, const char *e, const char *f, int32_t g,
                         const char *h, const char *i, const char *j) {
        return step("CalRatio", {n(a), n(b), t(c), t(d), t(e), t(f), n(g), t(h), t(i), t(j)});
    }
    static int32_t grid(int32_t a, int32_t b, const char *c, const char *d, const char *e, const char *f, const char *g,
                        int32_t h, const char *i) {
        return step("CalGrid", {n(a), n(b), t(c), t(d), t(e), t(f), t(g), n(h), t(i)});
    }
    static int32_t image(int32_t a, int32_t b, const char *c, const char *d, const char *e, const char *f, int32_t g,
                         const char *h, const char *i) {
        return step("CalImage", {n(a), n(b), t(c), t(d), t(e), t(f), n(g), t(h), t(i)});
    }
    // The sink pointer is kept so a test can call its progress or pump itself, as the library
    // would during a step.
    static void setup(const Mvp5ProgressSink *sink) {
        current()->calls.push_back({QStringLiteral("CalRunAwaySetup"), {}, sink});
    }
    static void cancel() { current()->calls.push_back({QStringLiteral("CalRunAwayCancel"), {}}); }
    // At most size - 1 bytes are copied and a zero ends them, but the full length is returned, so
    // the caller can tell the words were cut: 10 bytes of refusal into a buffer of size 4 copy 3
    // bytes and return 10.
    static int32_t lastRefusal(char *text, int32_t size) {
        const QByteArray &words = current()->refusal;
        const qsizetype kept = std::min<qsizetype>(words.size(), size - 1);
        std::memcpy(text, words.constData(), std::size_t(kept));
        text[kept] = '\0';
        return int32_t(words.size());
    }

    static const std::vector<std::pair<const char *, QFunctionPointer>> &exports() {
        static const std::vector<std::pair<const char *, QFunctionPointer>> table = {
            {"CalAll", reinterpret_cast<QFunctionPointer>(static_cast<decltype(&::CalAll)>(all))},
            {"CalAssisted", reinterpret_cast<QFunctionPointer>(static_cast<decltype(&::CalAssisted)>(assisted))},
            {"CalRatio", reinterpret_cast<QFunctionPointer>(static_cast<decltype(&::CalRatio)>(ratio))},
            {"CalGrid", reinterpret_cast<QFunctionPointer>(static_cast<decltype(&::CalGrid)>(grid))},
            {"CalImage", reinterpret_cast<QFunctionPointer>(static_cast<decltype(&::CalImage)>(image))},
            {"CalRunAwaySetup", reinterpret_cast<QFunctionPointer>(static_cast<decltype(&::CalRunAwaySetup)>(setup))},
            {"CalRunAwayCancel",
             reinterpret_cast<QFunctionPointer>(static_cast<decltype(&::CalRunAwayCancel)>(cancel))},
            {"CalLastRefusal",
             reinterpret_cast<QFunctionPointer>(static_cast<decltype(&::CalLastRefusal)>(lastRefusal))},
        };
        return table;
    }

    // For as long as the recorder lives, the interpolation library looks its exports up in this
    // table instead of the real library, and a name not in the table resolves to null.
    SeamGuard resolver_ = InterpolationLibrary().ReplaceExports([](const char *name) -> QFunctionPointer {
        for (const auto &[export_name, function] : exports())
            if (std::strcmp(export_name, name) == 0) return function;
        return nullptr;
    });
};
