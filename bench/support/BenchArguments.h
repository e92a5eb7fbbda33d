#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

// The numbers a benchmark takes on its command line, in order, each optional. A value that is not
// a whole number within its range, or an argument more than the benchmark takes, ends it with its
// usage and exit code 2, so that a typing slip never measures something else than was asked for.
class BenchArguments {
public:
    // usage: the arguments as the usage line names them, "[JOBS] [SEED]"; count: how many.
    BenchArguments(int argc, char** argv, const char* usage, int count) : m_argc(argc), m_argv(argv), m_usage(usage)
    {
        if (argc - 1 > count)
            fail("too many arguments");
    }

    // The argument at index (1 for the first), or fallback when it is not given.
    quint64 number(int index, quint64 fallback, quint64 minimum, quint64 maximum) const
    {
        if (index >= m_argc)
            return fallback;
        const QByteArray text(m_argv[index]);
        bool ok = false;
        const quint64 value = text.toULongLong(&ok, 10);
        if (!ok || text.isEmpty() || !(text.front() >= '0' && text.front() <= '9') || value < minimum ||
            value > maximum) {
            std::fprintf(stderr, "%s: \"%s\" is not a whole number from %llu to %llu\n", m_argv[0], text.constData(),
                         static_cast<unsigned long long>(minimum), static_cast<unsigned long long>(maximum));
            fail(nullptr);
        }
        return value;
    }

private:
    [[noreturn]] void fail(const char* reason) const
    {
        if (reason)
            std::fprintf(stderr, "%s: %s\n", m_argv[0], reason);
        std::fprintf(stderr, "usage: %s %s\n", m_argv[0], m_usage);
        std::exit(2);
    }

    int m_argc;
    char** m_argv;
    const char* m_usage;
};
