/*
 * Picks the logical size by model prefix, then by pixel shape; iPad is tested first because it
 * also begins with iP.
 */
#include "app/content_size.h"

namespace wordlark {

ContentSize contentSizeFor(const std::string& model, int pixelWidth, int pixelHeight) {
    if (model.rfind("iPad", 0) == 0) return {360, 480};
    if (model.rfind("iP", 0) == 0) return pixelHeight > 960 ? ContentSize{320, 568} : ContentSize{320, 480};
    // A zero width skips the division; 1080 x 1920 gives about 1.78, hence 320 x 570.
    if (pixelWidth > 0 && static_cast<double>(pixelHeight) / pixelWidth > 1.72) return {320, 570};
    return {320, 512};
}

}  // namespace wordlark
