#include <cstddef>

std::size_t FilasA(int n);
std::size_t FilasB(int n);

int main() { return static_cast<int>(FilasA(2) + FilasB(3)) == 5 ? 0 : 1; }
