#include "effects/SolidCore.h"

#include <cstring>
#include <vector>

namespace
{
const Int32U kSolidCoreMinimumSide = 4;
} // namespace

SolidCore FindSolidCore(const Int8U* pixels, Int32U width, Int32U height, Int32U components)
{
    SolidCore best;
    if (pixels == nullptr || width == 0 || height == 0 || (components != 3 && components != 4))
        return best;
    const Int8U* centre = pixels + (std::size_t(height / 2) * width + width / 2) * components;

    // Largest rectangle in a histogram, row by row: run[x] counts the matching texels ending at
    // this row in column x; a stack of columns with rising runs finds, for each column, the
    // widest span its run fits in.
    std::vector<Int32U> run(width + 1, 0);
    std::vector<Int32U> stack;
    stack.reserve(width + 1);
    Int64U bestArea = 0;
    for (Int32U y = 0; y < height; ++y)
    {
        const Int8U* row = pixels + std::size_t(y) * width * components;
        for (Int32U x = 0; x < width; ++x)
            run[x] = std::memcmp(row + std::size_t(x) * components, centre, components) == 0
                         ? run[x] + 1
                         : 0;
        stack.clear();
        for (Int32U x = 0; x <= width; ++x) // run[width] stays 0 and empties the stack
        {
            while (!stack.empty() && run[stack.back()] >= run[x])
            {
                const Int32U h = run[stack.back()];
                stack.pop_back();
                const Int32U left = stack.empty() ? 0 : stack.back() + 1;
                const Int64U area = Int64U(h) * (x - left);
                if (area > bestArea)
                {
                    bestArea = area;
                    best.x0 = left;
                    best.x1 = x;
                    best.y0 = y + 1 - h;
                    best.y1 = y + 1;
                }
            }
            stack.push_back(x);
        }
    }
    if (best.x1 - best.x0 < kSolidCoreMinimumSide || best.y1 - best.y0 < kSolidCoreMinimumSide ||
        bestArea * 4 < Int64U(width) * height)
        return SolidCore();
    std::memcpy(best.colour, centre, components);
    if (components == 3)
        best.colour[3] = 255;
    return best;
}
