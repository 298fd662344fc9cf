#include "tools/devsim/json_line.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonLine, KeysFollowTheEventInOrder) {
    EXPECT_EQ(
        JsonLine("scan").Text("from", "10.77.1.1:41234").Number("n", -3).Bool("ok", true).Finish(),
        "{\"event\":\"scan\",\"from\":\"10.77.1.1:41234\",\"n\":-3,\"ok\":true}\n");
}

TEST(JsonLine, TextIsEscapedAndUtf8PassesThrough) {
    const std::string line =
        JsonLine("x").Text("name", std::string("a\"b\\c\n\x01", 7)).Text("model", "模块").Finish();
    EXPECT_EQ(line,
              "{\"event\":\"x\",\"name\":\"a\\\"b\\\\c\\u000a\\u0001\",\"model\":\"模块\"}\n");
}

}  // namespace
