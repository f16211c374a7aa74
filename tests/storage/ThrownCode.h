#pragma once

#include <functional>
#include <optional>
#include <utility>

namespace QuorvelTest {

// The code of the Error that action throws, or nothing when it throws none; any other exception
// passes through and fails the test by itself.
template<typename Error>
auto thrownCode(const std::function<void()> &action) -> std::optional<decltype(std::declval<const Error &>().code())>
{
    try {
        action();
    } catch (const Error &error) {
        return error.code();
    }
    return std::nullopt;
}

} // namespace QuorvelTest
