// Quoting helpers of the SQL step: identifiers and array literals never let a value escape.
#include <gtest/gtest.h>

#include "rest/sql/statement.hpp"

using orvanta::rest::array_literal;
using orvanta::rest::quote_ident;

TEST(Statement, QuotesIdentifiersAndArrayItems) {
    EXPECT_EQ(quote_ident("title"), "\"title\"");
    EXPECT_EQ(quote_ident("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(array_literal({}), "{}");
    EXPECT_EQ(array_literal({"a", "b,c", "d\"e", "f\\g", "}"}), R"({"a","b,c","d\"e","f\\g","}"})");
}
