// Seams: the places where the program meets a person, a window of a higher
// layer or a loaded library (a question box, the parameter dialog, the
// display engine, the batch runtime). Each is one Seam object of the unit
// that calls through it.
//
// A seam holds the program's part either from its declaration (a part of
// its own layer: `Seam<T> s{part}`, or `Seam<T> s{kCallersOwnPart}` where
// the caller itself does the program's part while the seam is empty, as a
// question box asked in place) or from the program's composition root
// (main/shell/program_links.cpp), which binds all the others from one list
// while the program's links live. Every seam enters one table when it is
// made (seamTable()), so a test that starts the program's wiring finds any
// seam left without a part. A test replaces a seam for as long as the guard
// that replace() gives lives, so that a test binary passes whole as well as
// test by test; a test that starts the program's wiring puts its stand-ins
// in place after the root has bound. Replacements are undone by identity:
// whichever ends first, the part in use stays the newest one still in force.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <source_location>
#include <type_traits>
#include <utility>
#include <vector>

// Takes a replacement out when it ends (or when it is reset). A guard is
// never assigned over another one: several replacements that end together
// go into a SeamScope.
class [[nodiscard]] SeamGuard {
public:
    explicit SeamGuard(std::function<void()> undo) : undo_(std::move(undo)) {}
    SeamGuard(SeamGuard &&other) noexcept : undo_(std::exchange(other.undo_, nullptr)) {}
    SeamGuard &operator=(SeamGuard &&) = delete;
    SeamGuard(const SeamGuard &) = delete;
    SeamGuard &operator=(const SeamGuard &) = delete;
    ~SeamGuard() { reset(); }

    // Puts the former part back now.
    void reset() {
        if (undo_) std::exchange(undo_, nullptr)();
    }

private:
    std::function<void()> undo_;
};

// What the table of seams knows of each: where it is declared and whether
// it holds the program's part.
class SeamEntry {
public:
    SeamEntry(const SeamEntry &) = delete;
    SeamEntry &operator=(const SeamEntry &) = delete;

    // "file:line" of the declaration.
    const std::source_location &where() const { return where_; }
    // Declared with its own part, or bound by the program's composition
    // root (bindings of test programs do not count).
    bool holdsProgramPart() const { return declaredPart_ || programBindings_ > 0; }

protected:
    SeamEntry(std::source_location where, bool declaredPart);
    ~SeamEntry();

    std::source_location where_;
    bool declaredPart_;
    int programBindings_ = 0;
};

// Every seam alive, in the order they were made.
const std::vector<const SeamEntry *> &seamTable();

// Declares a seam whose caller does the program's part itself while the
// seam is empty: only tests put anything there.
struct CallersOwnPart {};
inline constexpr CallersOwnPart kCallersOwnPart{};

// One replaceable part of type T: a function object, a record of them, a
// pointer. It starts with `initial`, the part of its own layer, or with a
// default T (nothing bound) until the composition root binds it.
template <class T>
class Seam : public SeamEntry {
public:
    explicit Seam(std::source_location where = std::source_location::current()) : SeamEntry(where, false) {}
    explicit Seam(T initial, std::source_location where = std::source_location::current())
        : SeamEntry(where, true), value_(std::move(initial)) {}
    explicit Seam(CallersOwnPart, std::source_location where = std::source_location::current())
        : SeamEntry(where, true) {}
    Seam(const Seam &) = delete;
    Seam &operator=(const Seam &) = delete;

    // The part in use: the newest replacement still in force, or the part
    // bound or declared. A part changed in place goes with the replacement
    // that holds it.
    const T &operator*() const { return current(); }
    T &operator*() { return current(); }
    const T *operator->() const { return &current(); }
    T *operator->() { return &current(); }

    // A seam that holds a function is called like one.
    template <class... Args>
    decltype(auto) operator()(Args &&...args) const {
        return current()(std::forward<Args>(args)...);
    }
    explicit operator bool() const { return static_cast<bool>(current()); }

    // Binds a part for the rest of the run (a test program's own wiring);
    // while replacements are in force it changes the newest one.
    void bind(T value) { current() = std::move(value); }

    // Replaces the part until the guard ends. Guards may end in any order:
    // each takes out its own replacement, so one that ends early (the
    // program's links going before a test's stand-in) never puts back a
    // part that a later replacement had covered.
    SeamGuard replace(T value) {
        const std::uint64_t id = ++lastLayer_;
        layers_.push_back({id, std::move(value)});
        return SeamGuard([this, id] { std::erase_if(layers_, [id](const Layer &layer) { return layer.id == id; }); });
    }

    // The composition root's binding: the program's part until the guard
    // ends, in front of what was there (a test puts its stand-ins in place
    // after the root has bound).
    SeamGuard bindProgramPart(T value) {
        auto replaced = std::make_shared<SeamGuard>(replace(std::move(value)));
        ++programBindings_;
        return SeamGuard([this, replaced] {
            --programBindings_;
            replaced->reset();
        });
    }

private:
    struct Layer {
        std::uint64_t id;
        T value;
    };
    const T &current() const { return layers_.empty() ? value_ : layers_.back().value; }
    T &current() { return layers_.empty() ? value_ : layers_.back().value; }

    T value_{};
    // The replacements in force, the oldest first. A list, so that taking
    // one out never moves a part that is being called.
    std::list<Layer> layers_;
    std::uint64_t lastLayer_ = 0;
};

// Several replacements, undone together when the scope ends, the last one
// first (a test fixture holds one).
class SeamScope {
public:
    SeamScope() = default;
    SeamScope(const SeamScope &) = delete;
    SeamScope &operator=(const SeamScope &) = delete;
    ~SeamScope() { reset(); }

    template <class T>
    void replace(Seam<T> &seam, std::type_identity_t<T> value) {
        guards_.push_back(seam.replace(std::move(value)));
    }

    // The composition root's bindings (Seam::bindProgramPart), undone with
    // the scope.
    template <class T>
    void bindProgramPart(Seam<T> &seam, std::type_identity_t<T> value) {
        guards_.push_back(seam.bindProgramPart(std::move(value)));
    }

    // Undoes every replacement now, the last one first.
    void reset() {
        while (!guards_.empty()) guards_.pop_back();
    }

private:
    std::vector<SeamGuard> guards_;
};
