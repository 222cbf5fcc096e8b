#include "BenchSupport.h"

namespace bench {

void printRatio(const char *label, double ours, double reference)
{
    std::printf("%-40s ours %10.4f s  reference %10.4f s  ratio %6.2f\n", label, ours, reference,
                reference > 0 ? ours / reference : 0.0);
}

} // namespace bench
