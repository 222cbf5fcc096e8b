#pragma once

// Whether `n` is even, negative numbers included.
constexpr bool IsEven(int n)
{
    return (n & 1) == 0;
}
