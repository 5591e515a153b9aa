#include <gtest/gtest.h>
TEST(Page, Placeholder) {}
