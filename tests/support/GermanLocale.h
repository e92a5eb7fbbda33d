#pragma once

#include <QLocale>
#include <clocale>
#include <string>

// Sets a German locale for the C library and Qt while it lives (decimal comma), so that a test can
// show that numbers stay in the C form; isSet() says whether the locale really took.
class GermanLocale {
public:
    GermanLocale() : m_previous(std::setlocale(LC_ALL, nullptr))
    {
        m_set = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~GermanLocale()
    {
        std::setlocale(LC_ALL, m_previous.c_str());
        QLocale::setDefault(m_qtPrevious);
    }
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;

    bool isSet() const
    {
        return m_set && std::localeconv()->decimal_point == std::string(",") && QLocale().decimalPoint() == u',';
    }

private:
    std::string m_previous;
    QLocale m_qtPrevious;
    bool m_set = false;
};
