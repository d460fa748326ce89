#pragma once

#include "siri/td_error.h"

#include <gtest/gtest.h>

namespace siri_test {

// Expects the call to fail with exactly this TDError (any other outcome is reported with what happened).
template <typename Call>
void expectTDError(Call call, const tandry::siri::TDError& expected, const char* what) {
    try {
        call();
        ADD_FAILURE() << what << ": no error";
    } catch (const tandry::siri::TDError& error) {
        EXPECT_EQ(error, expected) << what << ": " << error.what();
    } catch (const std::exception& error) {
        ADD_FAILURE() << what << ": " << error.what();
    }
}

} // namespace siri_test
