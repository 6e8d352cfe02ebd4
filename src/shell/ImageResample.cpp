/*
 * Computes fitted sizes, resamples images in two passes and remaps colours through tables.
 * ResampleBitmap takes one weight list per destination column and one per row from
 * ResampleContributors, which draws on kernel tables built at the first use. Source rows are
 * resampled horizontally into a small ring of 8-bit rows, and a destination row is then a weighted
 * sum of ring rows. Both passes rely on the weights of a list summing to exactly 16,384, so a flat
 * area keeps its value. AdjustBitmapColors works apart from this and shares no state with it.
 */
#include "shell/ImageResample.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace {

// Kernels are sampled at this many points per unit of distance.
constexpr int KernelSamples = 256;

struct TKernel {
    int Radius = 1;
    std::vector<float> Table;  // K(t / KernelSamples) for t < Radius * KernelSamples; empty for the box
};

double Sinc(double d)
{
    // The quotient would be 0 / 0 here, a NaN that would spoil the sum of a whole weight list.
    if (d == 0)
        return 1;
    const double x = std::numbers::pi * d;
    return std::sin(x) / x;
}

// Half of each symmetric kernel is enough, since the lookup uses absolute distances. Radius 2
// gives 512 entries, for distances 0 to 511/256; the lookup takes any index from 512 on as 0.
TKernel MakeKernel(int radius, double (*k)(double))
{
    TKernel kernel;
    kernel.Radius = radius;
    kernel.Table.resize(std::size_t(radius) * KernelSamples);
    for (std::size_t t = 0; t < kernel.Table.size(); ++t)
        kernel.Table[t] = float(k(double(t) / KernelSamples));
    return kernel;
}

// The six kernels, tabulated once (thread-safe static initialisation) and only read.
const TKernel& Kernel(int filter)
{
    static const std::array<TKernel, 6> kernels = {
        TKernel{1, {}},
        MakeKernel(1, [](double d) { return 1 - d; }),
        MakeKernel(2, Sinc),
        MakeKernel(2,
                   [](double d) {
                       const double a = (d + 1) / 3;
                       return 3 * a * (1 - a) * (1 - a);
                   }),
        MakeKernel(2,
                   [](double d) {
                       // The two pieces meet at d = 1, where both give 1/6, so the curve has no
                       // step.
                       if (d < 1)
                           return d * d * d / 2 - d * d + 2.0 / 3;
                       const double e = 2 - d;
                       return e * e * e / 6;
                   }),
        MakeKernel(3, [](double d) { return Sinc(d) * Sinc(d / 3); }),
    };
    return kernels[std::size_t(std::clamp(filter, 0, 5))];
}

float Frac(float x)
{
    return x - std::trunc(x);
}

// A 14-bit fixed-point sum as a channel value.
inline std::uint8_t ClampSum(int sum)
{
    // Sinc and Lanczos have negative lobes that can carry a sum past either end. The limits are
    // tested before the narrowing to a byte, where 256 would wrap to 0.
    if (sum >= 255 * ResampleWeightOne)
        return 255;
    if (sum <= 0)
        return 0;
    return std::uint8_t(sum >> ResampleWeightShift);
}

// One row of 4-byte pixels (B, G, R, X) resampled horizontally into out.
void ResampleRow(const std::uint8_t* src, const std::vector<TResampleContributors>& columns, std::uint8_t* out)
{
    for (const TResampleContributors& c : columns) {
        const std::uint8_t* p = src + std::size_t(c.First) * 4;
        const int* w = c.Weights.data();
        const std::size_t n = c.Weights.size();
        int s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        for (std::size_t k = 0; k < n; ++k, p += 4) {
            const int wk = w[k];
            s0 += wk * p[0];
            s1 += wk * p[1];
            s2 += wk * p[2];
            s3 += wk * p[3];
        }
        out[0] = ClampSum(s0);
        out[1] = ClampSum(s1);
        out[2] = ClampSum(s2);
        out[3] = ClampSum(s3);
        out += 4;
    }
}

}  // namespace

QSize FitSizeKeepAspect(int boxWidth, int boxHeight, int srcWidth, int srcHeight)
{
    if (srcWidth <= 0 || srcHeight <= 0)
        return QSize(1, 1);
    const float sy = float(boxHeight) / float(srcHeight);
    const float sx = boxWidth != 0 ? float(boxWidth) / float(srcWidth) : 0.0f;
    int width, height;
    // The smaller scale wins, so that both sides fit. 400 x 200 into 100 x 100 has sx 0.25 and sy
    // 0.5: the width becomes 100 and the height 50. With both box sides 0 the result ends as 1 x
    // 1.
    if (boxWidth == 0 || (boxHeight != 0 && sx > sy)) {
        width = int(std::trunc(float(srcWidth) * sy + 0.5f));
        height = boxHeight;
    } else {
        width = boxWidth;
        height = int(std::trunc(float(srcHeight) * sx + 0.5f));
    }
    return QSize(std::max(width, 1), std::max(height, 1));
}

std::vector<TResampleContributors> ResampleContributors(int srcLength, int dstLength, int filter)
{
    std::vector<TResampleContributors> list;
    if (srcLength < 1 || dstLength < 1)
        return list;
    const TKernel& kernel = Kernel(filter);
    // Source pixels per destination pixel. When shrinking, the kernel is widened by this factor so
    // that no source pixel is skipped: 400 onto 100 gives e = 4, g = 0.25 and a reach of 4 times
    // the radius. When enlarging, it keeps its own width.
    const float e = float(srcLength) / float(dstLength);
    const float g = e < 1 ? 1.0f : 1 / e;
    const float l = e < 1 ? float(kernel.Radius) : e * float(kernel.Radius);
    const int tableSize = int(kernel.Table.size());

    list.resize(std::size_t(dstLength));
    std::vector<float> raw;
    for (int i = 0; i < dstLength; ++i) {
        // The centre of destination pixel i in source indices, with pixel centres half a pixel in:
        // for e = 4 and i = 0 it is 1.5, the middle of pixels 0 to 3.
        const float v = (e * float(2 * i + 1) - 1) / 2;
        const int ceilFirst = int(std::ceil(v - l));
        const int floorLast = int(std::floor(v + l));
        const int first = std::max(ceilFirst, 0);
        const int last = std::min(floorLast, srcLength - 1);
        // The source index that takes the rounding remainder (and the whole weight when
        // the raw weights cancel out).
        const int centre = std::clamp(int(std::trunc(v)), 0, srcLength - 1);
        TResampleContributors& c = list[std::size_t(i)];
        if (first > last) {
            c.First = centre;
            c.Weights.assign(1, ResampleWeightOne);
            continue;
        }

        raw.assign(std::size_t(last - first + 1), 1.0f);
        if (kernel.Table.empty()) {
            // An end weight is partial only where the window was not clipped by the image edge.
            // The 100 keeps Frac's argument positive, as Frac keeps the sign: a window starting at
            // -0.25 gives 1 - 0.75 = 0.25, where the bare value would give 1.25.
            if (first == ceilFirst)
                raw.front() = 1 - Frac(v - l + 100);
            if (last == floorLast)
                raw.back() = Frac(v + l);
        } else {
            for (int s = first; s <= last; ++s) {
                // g brings the distance back to kernel units. With e = 4, v = 1.5 and s = 0 it is
                // 0.375, table entry 96. Rounding can reach tableSize itself, hence the bound
                // check.
                const int t = int(std::trunc(std::fabs(g * (v - float(s))) * KernelSamples + 0.5f));
                raw[std::size_t(s - first)] = t < tableSize ? kernel.Table[std::size_t(t)] : 0.0f;
            }
        }

        float sum = 0;
        for (float w : raw)
            sum += w;
        c.First = first;
        c.Weights.assign(raw.size(), 0);
        const int centreSlot = std::clamp(centre, first, last) - first;
        // Weights that cancel out (or nearly, so that one would grow beyond any sensible
        // size) give the whole weight to the centre pixel.
        bool degenerate = sum == 0 || !std::isfinite(sum);
        int fixedSum = 0;
        for (std::size_t k = 0; k < raw.size() && !degenerate; ++k) {
            const double w = std::trunc(double(raw[k]) / sum * ResampleWeightOne);
            degenerate = std::fabs(w) > 64.0 * ResampleWeightOne;
            c.Weights[k] = degenerate ? 0 : int(w);
            fixedSum += c.Weights[k];
        }
        if (degenerate) {
            // Weights stored before the loop stopped must go too, or the sum would exceed one.
            std::fill(c.Weights.begin(), c.Weights.end(), 0);
            c.Weights[std::size_t(centreSlot)] = ResampleWeightOne;
            continue;
        }
        // Truncation leaves the sum off by a little: three equal weights give 5,461 each, 16,383
        // together, and the centre takes the missing 1.
        c.Weights[std::size_t(centreSlot)] += ResampleWeightOne - fixedSum;
    }
    return list;
}

void ResampleBitmap(const QImage& src, QImage& dst, int filter, const TResampleProgress& onProgress)
{
    const int dw = dst.width();
    const int dh = dst.height();
    // This return comes before the guard below exists, so an empty dst produces no progress report
    // at all.
    if (dw < 1 || dh < 1)
        return;
    int reported = -1;
    auto report = [&](int percent) {
        if (onProgress && percent != reported) {
            reported = percent;
            onProgress(percent);
        }
    };
    // Reports the end however the routine is left.
    struct TEnd {
        std::function<void()> F;
        ~TEnd() { F(); }
    } end{[&] { report(100); }};
    // The initial -1 lets this 0 through. After a full run the last row has already reported 100,
    // and the guard's own call is then suppressed as a repeat.
    report(0);

    // The source is taken (shared or converted) before dst changes: they may be one image.
    const QImage source = src.format() == QImage::Format_RGB32 || src.isNull()
                              ? src
                              : src.convertToFormat(QImage::Format_RGB32);
    if (dst.format() != QImage::Format_RGB32)
        dst = QImage(dw, dh, QImage::Format_RGB32);
    if (source.isNull() || source.width() < 1 || source.height() < 1) {
        // A newly made QImage has uninitialised pixels, so it has to be filled.
        dst.fill(Qt::black);
        return;
    }
    const int sw = source.width();
    const int sh = source.height();

    const std::vector<TResampleContributors> columns = ResampleContributors(sw, dw, filter);
    const std::vector<TResampleContributors> rows = ResampleContributors(sh, dh, filter);

    // A ring of horizontally resampled source rows: source row r lives in slot r % ring.
    // The rows a destination row needs move down monotonically and never span more
    // than the longest contributor list, so a row is resampled once and its slot is
    // reused only after every destination row that needs it is done.
    std::size_t ring = 1;
    for (const TResampleContributors& r : rows)
        ring = std::max(ring, r.Weights.size());
    const std::size_t rowBytes = std::size_t(dw) * 4;
    std::vector<std::uint8_t> intermediate(ring * rowBytes);
    std::vector<int> sums(rowBytes);
    int nextRow = 0;

    for (int y = 0; y < dh; ++y) {
        const TResampleContributors& r = rows[std::size_t(y)];
        const int last = r.First + int(r.Weights.size()) - 1;
        // Shrinking by 4 with the box, row 0 needs source rows 0 to 5 and row 1 needs 2 to 9. The
        // ring has 8 slots, so source row 9 overwrites row 1, which is no longer needed.
        for (; nextRow <= last; ++nextRow)
            ResampleRow(source.constScanLine(nextRow), columns,
                        intermediate.data() + std::size_t(nextRow) % ring * rowBytes);

        // scanLine detaches dst from shared pixel data, so source keeps the original pixels even
        // when src and dst are one image.
        std::uint8_t* out = dst.scanLine(y);
        // A single weight is necessarily 16,384, so a plain copy equals the weighted sum.
        if (r.Weights.size() == 1) {
            std::memcpy(out, intermediate.data() + std::size_t(r.First) % ring * rowBytes, rowBytes);
        } else {
            std::fill(sums.begin(), sums.end(), 0);
            int* s = sums.data();
            for (std::size_t k = 0; k < r.Weights.size(); ++k) {
                const int w = r.Weights[k];
                const std::uint8_t* in = intermediate.data() + std::size_t(r.First + int(k)) % ring * rowBytes;
                for (std::size_t x = 0; x < rowBytes; ++x)
                    s[x] += w * in[x];
            }
            for (std::size_t x = 0; x < rowBytes; ++x)
                out[x] = ClampSum(s[x]);
        }
        // In 64 bits because (y + 1) * 100 would overflow an int beyond some 21 million rows.
        report(int(qint64(y + 1) * 100 / dh));
    }
}

void AdjustBitmapColors(QImage& bitmap, int red, int green, int gamma, int contrast, int brightness, int blue)
{
    if (gamma == 100 && red == 0 && green == 0 && contrast == 0 && brightness == 0 && blue == 0)
        return;

    std::array<int, 256> g{};
    // Entry 0 stays 0 for any gamma, and a gamma of 0 or below leaves the whole table at 0. Gamma
    // 200 lifts level 64 to 127.
    for (int i = 1; i < 256; ++i) {
        if (gamma == 100)
            g[std::size_t(i)] = i;
        else if (gamma > 0)
            g[std::size_t(i)] = int(std::trunc(255 * std::pow(i / 255.0, 100.0 / gamma)));
    }
    const double bright = std::trunc(brightness * 255.0 / 100);
    auto table = [&](int gain) {
        std::array<std::uint8_t, 256> t{};
        for (std::size_t i = 0; i < 256; ++i) {
            // Contrast pivots on level 127, the gain scales that result, and brightness is added
            // last, unscaled. Level 147 with contrast 50 and gain 10 becomes 157, then 172.7,
            // stored as 173.
            const double value =
                (1 + gain / 100.0) * ((1 + contrast / 100.0) * (g[i] - 127) + 127) + bright;
            t[i] = value <= 0 ? 0 : value >= 255 ? 255 : std::uint8_t(std::trunc(value + 0.5));
        }
        return t;
    };
    const auto tr = table(red), tg = table(green), tb = table(blue);

    if (bitmap.isNull())
        return;
    // The loop reads pixels as 32-bit QRgb values, so other formats must be converted first.
    if (bitmap.format() != QImage::Format_RGB32)
        bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < bitmap.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgb(tr[std::size_t(qRed(p))], tg[std::size_t(qGreen(p))], tb[std::size_t(qBlue(p))]);
        }
    }
}
