#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeinfo>

/** One replaceable service: the program installs the real form at start-up,
    test programs install scripted ones, and a test may swap one in for a
    scope. T names the interface. */
template <typename T>
class TreskSeam
{
public:
    /** The installed service. Using one that was never installed is a fault
        of the program's start-up: it ends the program with a message. */
    static T& get()
    {
        std::lock_guard<std::mutex> lock (mutex());
        auto* service = instance().get();
        if (service == nullptr)
        {
            std::fprintf (stderr, "TreskSeam: no %s was installed\n", typeid (T).name());
            std::abort();
        }
        return *service;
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
