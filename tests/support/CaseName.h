#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

// The name generator of a parametrised suite whose cases carry a `name` text: the text's letters
// and digits, every run of other characters one underscore, so the test list and a failure name
// the case ("room taken" gives "room_taken").
struct CaseName
{
    template<typename Param> std::string operator()(const testing::TestParamInfo<Param> &info) const
    {
        std::string out;
        bool gap = false;
        for (const QChar c : QString::fromUtf8(info.param.name)) {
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
};

} // namespace testing_support
