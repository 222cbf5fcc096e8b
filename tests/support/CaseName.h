#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

// The letters and digits of `text`, every run of other characters one underscore: a text that a
// test name can hold.
inline std::string identifierOf(const QString &text)
{
    std::string out;
    bool gap = false;
    for (const QChar c : text) {
        if (c.isLetterOrNumber() && c.unicode() < 128) {
            if (gap && !out.empty())
                out += '_';
            out += char(c.unicode());
            gap = false;
        } else {
            gap = true;
        }
    }
    return out;
}

// The name generator of a parametrised suite whose cases carry a `name` text, so that the test
// list and a failure name the case ("room taken" gives "room_taken").
struct CaseName
{
    template<typename Param> std::string operator()(const testing::TestParamInfo<Param> &info) const
    {
        return identifierOf(QString::fromUtf8(info.param.name));
    }
};

// The name generator of a suite whose cases have no name but print themselves (PrintTo): the
// case's number and its printed value ("3_Mo_We_Fr").
struct PrintedName
{
    template<typename Param> std::string operator()(const testing::TestParamInfo<Param> &info) const
    {
        const std::string value
            = identifierOf(QString::fromStdString(testing::PrintToString(info.param)));
        return std::to_string(info.index) + (value.empty() ? "" : "_" + value);
    }
};

} // namespace testing_support
