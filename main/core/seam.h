// Seams: the places where the program meets a person, a window of a higher
// layer or a loaded library (a question box, the parameter dialog, the
// display engine, the batch runtime). Each is one Seam object of the unit
// that calls through it. The program binds the real part once at start-up;
// a test replaces it for as long as the guard that replace() gives lives,
// so that a test binary passes whole as well as test by test.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

// Puts back what a replacement replaced when it ends (or when it is reset).
// Replacements of one seam must end in the reverse order of their start, so
// a guard is never assigned over another one: several replacements that
// end together go into a SeamScope.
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

// One replaceable part of type T: a function object, a record of them, a
// pointer. It starts with `initial` (a default T: nothing bound).
template <class T>
class Seam {
public:
    Seam() = default;
    explicit Seam(T initial) : value_(std::move(initial)) {}
    Seam(const Seam &) = delete;
    Seam &operator=(const Seam &) = delete;

    // The part in use. A part changed in place is put back with the rest
    // by the guard of the replacement around it.
    const T &operator*() const { return value_; }
    T &operator*() { return value_; }
    const T *operator->() const { return &value_; }
    T *operator->() { return &value_; }

    // A seam that holds a function is called like one.
    template <class... Args>
    decltype(auto) operator()(Args &&...args) const {
        return value_(std::forward<Args>(args)...);
    }
    explicit operator bool() const { return static_cast<bool>(value_); }

    // Binds the program's part for the rest of the run (start-up, a test
    // program's main).
    void bind(T value) { value_ = std::move(value); }

    // Replaces the part until the guard ends.
    SeamGuard replace(T value) {
        T former = std::exchange(value_, std::move(value));
        return SeamGuard([this, former = std::move(former)]() mutable { value_ = std::move(former); });
    }

private:
    T value_{};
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

    // Undoes every replacement now, the last one first.
    void reset() {
        while (!guards_.empty()) guards_.pop_back();
    }

private:
    std::vector<SeamGuard> guards_;
};
