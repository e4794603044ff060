#pragma once

#include <memory>
#include <mutex>

/** One replaceable service: the program installs the real form, tests install
    scripted ones, and a test may swap one in for a scope.

    T names the interface; T::createDefault() makes the real form when nothing
    was installed. */
template <typename T>
class TreskSeam
{
public:
    /** The installed service, creating the real one on first use. */
    static T& get()
    {
        std::lock_guard<std::mutex> lock (mutex());
        auto& slot = instance();
        if (slot == nullptr)
            slot = T::createDefault();
        return *slot;
    }

    /** Replaces the service; returns the previous one. */
    static std::unique_ptr<T> install (std::unique_ptr<T> replacement)
    {
        std::lock_guard<std::mutex> lock (mutex());
        auto previous = std::move (instance());
        instance() = std::move (replacement);
        return previous;
    }

    /** Installs a service for the lifetime of this object, then puts the old one back. */
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (std::unique_ptr<T> replacement)
            : previous (install (std::move (replacement))) {}
        ~ScopedOverride() { install (std::move (previous)); }

        ScopedOverride (const ScopedOverride&) = delete;
        ScopedOverride& operator= (const ScopedOverride&) = delete;

    private:
        std::unique_ptr<T> previous;
    };

private:
    static std::unique_ptr<T>& instance()
    {
        static std::unique_ptr<T> slot;
        return slot;
    }

    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
};
