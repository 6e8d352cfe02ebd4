#pragma once
// Image size fitting, a separable resampler with six filter kernels in 14-bit fixed
// point, and a per-channel colour adjustment through lookup tables.
//
// The resampler makes template previews and thumbnails (kernel 2) and the blurred
// backdrop of the overlays (kernel 4, down to an eighth and back); the colour
// adjustment darkens that backdrop and dims catalogue entries. Every routine here is
// re-entrant: the kernel tables are built once, read-only, and everything else lives
// on the caller's stack, so workers may resample at the same time.

#include <QSize>
#include <functional>
#include <vector>

class QImage;

// The resampler's kernels by index; 5 and above is Lanczos-3, below 0 the box.
enum TResampleFilter {
    rfBox = 0,       // area weights, radius 1
    rfTriangle = 1,  // 1 - d, radius 1
    rfSinc = 2,      // sin(pi d) / (pi d), radius 2
    rfBell = 3,      // 3a(1 - a)^2 with a = (d + 1) / 3, radius 2
    rfBSpline = 4,   // cubic B-spline, radius 2
    rfLanczos3 = 5,  // sinc(d) sinc(d / 3), radius 3
};

// Weights in fixed point: 16,384 is 1.0.
constexpr int ResampleWeightShift = 14;
constexpr int ResampleWeightOne = 1 << ResampleWeightShift;

// The source pixels that make one destination column (or row): source indices
// First .. First + Weights.size() - 1 and their fixed-point weights, which sum to
// exactly ResampleWeightOne.
struct TResampleContributors {
    int First = 0;
    std::vector<int> Weights;
};

// The size of an image of srcWidth x srcHeight fitted into boxWidth x boxHeight keeping
// its aspect ratio. A box dimension of 0 leaves that dimension free (the other one
// decides). No dimension of the result is below 1; an empty source gives 1 x 1.
QSize FitSizeKeepAspect(int boxWidth, int boxHeight, int srcWidth, int srcHeight);

// The contributor list of one axis: srcLength source pixels onto dstLength destination
// pixels with the given kernel. Empty when either length is below 1.
std::vector<TResampleContributors> ResampleContributors(int srcLength, int dstLength, int filter);

// Progress of one resampling in percent: 0 at the start, then whenever the finished
// rows give a new percentage, and 100 at the end.
using TResampleProgress = std::function<void(int percent)>;

// Resamples src into dst, whose size the caller sets beforehand. Both are handled as
// opaque 24-bit colour: dst becomes Format_RGB32 with every alpha byte 255. An empty
// dst is left as it is; an empty (null) src gives a black dst.
void ResampleBitmap(const QImage& src, QImage& dst, int filter, const TResampleProgress& onProgress = {});

// Adjusts bitmap's colours in place; every argument is in percent: red, green and blue
// are channel gains, gamma 100 is neutral (0 or below gives black), the others are
// neutral at 0. With all values neutral the image is left exactly as it is; otherwise
// it becomes Format_RGB32.
void AdjustBitmapColors(QImage& bitmap, int red, int green, int gamma, int contrast, int brightness, int blue);
