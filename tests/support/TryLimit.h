// QtTest's QTRY_ checks without a time of their own give up after 5 s: a
// loaded machine under the sanitizers can take longer than that for what
// takes milliseconds alone. Here they wait as long as any event a test
// expects (Waiting::EventMs), a limit that a passing test never reaches.
// In the tests' precompiled header, so before any test's code; the time
// given to a QTRY_..._WITH_TIMEOUT stays the test's own. Header-only.
#pragma once

#include <QtTest>

// Waiting::EventMs; here without the bus Waiting.h brings along.
#define ORVANE_TRY_LIMIT_MS 30000

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, ORVANE_TRY_LIMIT_MS)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression)                                                                \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, ORVANE_TRY_LIMIT_MS)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, ORVANE_TRY_LIMIT_MS)
