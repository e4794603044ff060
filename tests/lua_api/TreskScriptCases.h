#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

/** One Lua expression and the tostring text it must give. */
struct TreskScriptCase
{
    std::string expression, result;
};

/** True for an evalLua text that is an error containing the part. */
inline bool isScriptError (const std::string& text, const std::string& part)
{
    return text.rfind ("error: ", 0) == 0 && text.find (part) != std::string::npos;
}

/** Checks every case with the evaluator. */
inline void expectScriptCases (const std::function<std::string (const std::string&)>& eval,
                               const std::vector<TreskScriptCase>& cases)
{
    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;
}

/** Checks that every expression is an error containing its part. */
inline void expectScriptErrors (const std::function<std::string (const std::string&)>& eval,
                                const std::vector<TreskScriptCase>& cases)
{
    for (auto& c : cases)
    {
        const auto text = eval (c.expression);
        EXPECT_TRUE (isScriptError (text, c.result)) << c.expression << ": " << text;
    }
}
