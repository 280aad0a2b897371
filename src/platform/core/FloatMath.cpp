// The engine's elementary functions (see FloatMath.h), and the C library's float names bound to
// them for Bullet.
//
// Sections: constants; argument reduction and kernels of sine and cosine; arc tangent and the
// functions built on it; exponentials and logarithms; the float functions; the C names.
//
// Only IEEE operations appear here: no <cmath> call (which would reach the C library, or these
// very functions through the C names) and no fused multiply-add (the build passes
// -ffp-contract=off). Polynomials are Taylor series, long enough that the first dropped term is
// below half an ulp on the reduced range.
#include "platform/core/FloatMath.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// --- constants ---

// pi/2 in three parts: the first two have 33 significant bits, so k * part is exact for
// |k| < 2^20, and the three together carry pi/2 to 119 bits.
constexpr double kPio2Part1 = 0x1.921fb54400000p+0;
constexpr double kPio2Part2 = 0x1.0b4611a600000p-34;
constexpr double kPio2Part3 = 0x1.3198a2e037073p-69;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kReduceLimit = 0x1.0p20 * 1.5707963267948966;
constexpr double kTwoPi = 0x1.921fb54442d18p+2;
// pi, pi/2 and pi/4 as a double and the rest below it.
constexpr double kPiHi = 0x1.921fb54442d18p+1, kPiLo = 0x1.1a62633145c07p-53;
constexpr double kPio2Hi = 0x1.921fb54442d18p+0, kPio2Lo = 0x1.1a62633145c07p-54;
constexpr double kPio4Hi = 0x1.921fb54442d18p-1, kPio4Lo = 0x1.1a62633145c07p-55;
// ln 2 in two parts, the first with 42 bits so that k * part is exact for |k| < 2^11.
constexpr double kLn2Hi = 0x1.62e42fefa3800p-1, kLn2Lo = 0x1.ef35793c76730p-45;
constexpr double kLn2 = 0x1.62e42fefa39efp-1;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;
// Adding and subtracting 1.5 * 2^52 rounds a double below 2^51 to the nearest integer.
constexpr double kRoundMagic = 0x1.8p52;

// The series' coefficients, computed by the compiler (IEEE arithmetic, the very values the
// expressions give at run time): 1/n and 1/n!, and the same with the series' alternating sign,
// (-1)^(n/2) (+ for 1 and 2, - for 3 and 4, ...).
constexpr int kMaxTerm = 49;
constexpr double Sign(int n) {
  return (n / 2) % 2 ? -1.0 : 1.0;
}
constexpr std::array<double, kMaxTerm + 1> kInverse = [] {
  std::array<double, kMaxTerm + 1> a{};
  for (int n = 1; n <= kMaxTerm; ++n) a[n] = 1.0 / n;
  return a;
}();
constexpr std::array<double, kMaxTerm + 1> kSignedInverse = [] {
  std::array<double, kMaxTerm + 1> a{};
  for (int n = 1; n <= kMaxTerm; ++n) a[n] = Sign(n) / n;
  return a;
}();
constexpr int kMaxFactorial = 18;  // 18! < 2^53: every product below is exact
constexpr std::array<double, kMaxFactorial + 1> kInverseFactorial = [] {
  std::array<double, kMaxFactorial + 1> a{};
  double factorial = 1.0;
  for (int n = 0; n <= kMaxFactorial; ++n) {
    if (n > 1) factorial = n * factorial;
    a[n] = 1.0 / factorial;
  }
  return a;
}();
constexpr std::array<double, kMaxFactorial + 1> kSignedInverseFactorial = [] {
  std::array<double, kMaxFactorial + 1> a{};
  for (int n = 0; n <= kMaxFactorial; ++n) a[n] = Sign(n) * kInverseFactorial[n];
  return a;
}();

bool IsNan(double x) {
  return x != x;
}
bool IsInf(double x) {
  return x - x != 0 && !IsNan(x);
}
double Abs(double x) {
  return __builtin_fabs(x);
}
double CopySign(double magnitude, double sign) {
  return __builtin_copysign(magnitude, sign);
}
bool SignBit(double x) {
  return __builtin_signbit(x) != 0;
}
double Sqrt(double x) {
  return __builtin_sqrt(x);
}
double NaN() {
  return __builtin_nan("");
}
double Infinity() {
  return __builtin_huge_val();
}
double RoundToInteger(double x) {
  return (x + kRoundMagic) - kRoundMagic;
}

// 2^e for -1022 <= e <= 1023.
double PowerOfTwo(int e) {
  const uint64_t bits = static_cast<uint64_t>(e + 1023) << 52;
  double p = 0;
  std::memcpy(&p, &bits, sizeof p);
  return p;
}

int ExponentOf(double normal) {
  uint64_t bits = 0;
  std::memcpy(&bits, &normal, sizeof bits);
  return static_cast<int>((bits >> 52) & 0x7ff) - 1023;
}

// x * 2^k for |k| <= 1100 and x near 1, rounded once (into the subnormals too).
double Scale(double x, int k) {
  if (k > 1023) return (x * PowerOfTwo(1023)) * PowerOfTwo(k - 1023);
  if (k < -1022) return (x * PowerOfTwo(k + 1022)) * PowerOfTwo(-1022);
  return x * PowerOfTwo(k);
}

// x modulo the double nearest 2 pi, exactly: each step takes away 2 pi times the power of two
// just below the rest, a subtraction without rounding.
double RemainderTwoPi(double x) {
  double r = Abs(x);
  while (r >= kTwoPi) {
    double step = PowerOfTwo(ExponentOf(r) - 2) * kTwoPi;
    if (step > r) step *= 0.5;
    r -= step;
  }
  return CopySign(r, x);
}

// --- sine and cosine ---

// x = k * pi/2 + (hi + lo) with |hi| <= pi/4 (a little over, at the rounding edge).
struct Reduced {
  int quadrant;  // k mod 4
  double hi, lo;
};

Reduced ReduceQuarterTurns(double x) {
  if (Abs(x) >= kReduceLimit) return ReduceQuarterTurns(RemainderTwoPi(x));
  const double k = RoundToInteger(x * kTwoOverPi);
  const double a = x - k * kPio2Part1;  // exact
  const double b = k * kPio2Part2;      // exact
  // r + e = a - b exactly (two-sum).
  const double r = a - b;
  const double bv = r - a;
  const double e = (a - (r - bv)) + (-b - bv);
  const double lo = e - k * kPio2Part3;
  const double hi = r + lo;
  return {static_cast<int>(static_cast<int64_t>(k) & 3), hi, lo - (hi - r)};
}

// sin(x + y) for |x| <= pi/4 + a little, |y| tiny against x.
double SinKernel(double x, double y) {
  const double z = x * x;
  double p = kSignedInverseFactorial[17];
  for (int n = 15; n >= 3; n -= 2) p = p * z + kSignedInverseFactorial[n];
  return x + (x * z * p + y);
}

// cos(x + y) on the same range.
double CosKernel(double x, double y) {
  const double z = x * x;
  double q = kSignedInverseFactorial[18];
  for (int n = 16; n >= 4; n -= 2) q = q * z + kSignedInverseFactorial[n];
  const double hz = 0.5 * z;
  const double w = 1.0 - hz;
  return w + (((1.0 - w) - hz) + (z * z * q - x * y));
}

double SinOf(double x) {
  if (IsNan(x) || IsInf(x)) return NaN();
  if (Abs(x) < 0x1.0p-27) return x;
  const Reduced r = ReduceQuarterTurns(x);
  switch (r.quadrant) {
    case 0:
      return SinKernel(r.hi, r.lo);
    case 1:
      return CosKernel(r.hi, r.lo);
    case 2:
      return -SinKernel(r.hi, r.lo);
    default:
      return -CosKernel(r.hi, r.lo);
  }
}

double CosOf(double x) {
  if (IsNan(x) || IsInf(x)) return NaN();
  if (Abs(x) < 0x1.0p-27) return 1.0;
  const Reduced r = ReduceQuarterTurns(x);
  switch (r.quadrant) {
    case 0:
      return CosKernel(r.hi, r.lo);
    case 1:
      return -SinKernel(r.hi, r.lo);
    case 2:
      return -CosKernel(r.hi, r.lo);
    default:
      return SinKernel(r.hi, r.lo);
  }
}

double TanOf(double x) {
  if (IsNan(x) || IsInf(x)) return NaN();
  if (Abs(x) < 0x1.0p-27) return x;
  const Reduced r = ReduceQuarterTurns(x);
  const double s = SinKernel(r.hi, r.lo), c = CosKernel(r.hi, r.lo);
  return r.quadrant % 2 == 0 ? s / c : -c / s;
}

// --- arc tangent, arc sine, arc cosine ---

// atan(t) for |t| <= tan(pi/8).
double AtanSeries(double t) {
  const double z = t * t;
  double p = kSignedInverse[49];
  for (int n = 47; n >= 3; n -= 2) p = p * z + kSignedInverse[n];
  return t + t * z * p;
}

// atan(a) for a >= 0.
double AtanPositive(double a) {
  constexpr double kTanPi8 = 0x1.a827999fcef32p-2;
  constexpr double kTan3Pi8 = 0x1.3504f333f9de6p+1;
  if (a <= kTanPi8) return AtanSeries(a);
  if (a <= kTan3Pi8) return kPio4Hi + (AtanSeries((a - 1.0) / (a + 1.0)) + kPio4Lo);
  if (IsInf(a)) return kPio2Hi;
  return kPio2Hi + (kPio2Lo - AtanSeries(1.0 / a));
}

double AtanOf(double x) {
  if (IsNan(x)) return x;
  return SignBit(x) ? -AtanPositive(-x) : AtanPositive(x);
}

double Atan2Of(double y, double x) {
  if (IsNan(x) || IsNan(y)) return x + y;
  if (y == 0) return SignBit(x) ? CopySign(kPiHi, y) : y;
  if (x == 0) return CopySign(kPio2Hi, y);
  if (IsInf(x)) {
    if (IsInf(y)) return CopySign(SignBit(x) ? 3 * kPio4Hi : kPio4Hi, y);
    return CopySign(SignBit(x) ? kPiHi : 0.0, y);
  }
  if (IsInf(y)) return CopySign(kPio2Hi, y);
  const double ax = Abs(x), ay = Abs(y);
  double a = 0;
  if (ay <= ax) {
    a = AtanPositive(ay / ax);
    if (SignBit(x)) a = kPiHi + (kPiLo - a);
  } else {
    const double t = AtanPositive(ax / ay);
    a = SignBit(x) ? kPio2Hi + (kPio2Lo + t) : kPio2Hi + (kPio2Lo - t);
  }
  return CopySign(a, y);
}

double AsinOf(double x) {
  if (IsNan(x)) return x;
  if (Abs(x) > 1) return NaN();
  if (Abs(x) < 0x1.0p-27) return x;
  return Atan2Of(x, Sqrt((1.0 - x) * (1.0 + x)));
}

double AcosOf(double x) {
  if (IsNan(x)) return x;
  if (Abs(x) > 1) return NaN();
  return Atan2Of(Sqrt((1.0 - x) * (1.0 + x)), x);
}

// --- exponentials and logarithms ---

// e^r for |r| <= ln2 / 2 (a little over at the rounding edge).
double ExpKernel(double r) {
  double p = kInverseFactorial[14];
  for (int n = 13; n >= 2; --n) p = p * r + kInverseFactorial[n];
  return 1.0 + (r + r * r * p);
}

double ExpOf(double x) {
  if (IsNan(x)) return x;
  if (x > 709.8) return Infinity();
  if (x < -745.2) return 0.0;
  const double k = RoundToInteger(x * kInvLn2);
  const double r = (x - k * kLn2Hi) - k * kLn2Lo;
  return Scale(ExpKernel(r), static_cast<int>(k));
}

double Exp2Of(double x) {
  if (IsNan(x)) return x;
  if (x > 1024.0) return Infinity();
  if (x < -1075.0) return 0.0;
  const double k = RoundToInteger(x);
  return Scale(ExpKernel((x - k) * kLn2), static_cast<int>(k));
}

// x = m * 2^e with m in [sqrt(1/2), sqrt(2)), for finite x > 0.
void Decompose(double x, double& m, int& e) {
  int extra = 0;
  if (x < 0x1.0p-1022) {
    x *= 0x1.0p54;
    extra = -54;
  }
  uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  e = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
  bits = (bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL;
  std::memcpy(&m, &bits, sizeof m);
  if (m > 0x1.6a09e667f3bcdp+0) {
    m *= 0.5;
    ++e;
  }
  e += extra;
}

// log(m) for m in [sqrt(1/2), sqrt(2)): 2 atanh(s) with s = (m - 1) / (m + 1), |s| <= 0.172.
double LogKernel(double m) {
  const double f = m - 1.0;  // exact
  const double s = f / (2.0 + f);
  const double z = s * s;
  double p = kInverse[23];
  for (int n = 21; n >= 3; n -= 2) p = p * z + kInverse[n];
  // 2s = f - f*s, which keeps the leading term exact.
  const double hf = 0.5 * f * f;
  return f - (hf - s * (hf + 2.0 * z * p));
}

bool LogSpecial(double x, double& out) {
  if (IsNan(x)) return out = x, true;
  if (x < 0) return out = NaN(), true;
  if (x == 0) return out = -Infinity(), true;
  if (IsInf(x)) return out = x, true;
  return false;
}

double LogOf(double x) {
  double special = 0;
  if (LogSpecial(x, special)) return special;
  double m = 0;
  int e = 0;
  Decompose(x, m, e);
  return e * kLn2Hi + (LogKernel(m) + e * kLn2Lo);
}

double Log2Of(double x) {
  double special = 0;
  if (LogSpecial(x, special)) return special;
  double m = 0;
  int e = 0;
  Decompose(x, m, e);
  return e + LogKernel(m) * kInvLn2;
}

// --- float functions: computed in double, rounded once ---

bool IsInteger(double y) {
  return Abs(y) >= 0x1.0p52 || RoundToInteger(y) == y;
}
bool IsOddInteger(double y) {
  return Abs(y) < 0x1.0p53 && IsInteger(y) && RoundToInteger(y * 0.5) != y * 0.5;
}

// The C standard's special cases of pow; false when none applies.
bool PowSpecial(double x, double y, double& out) {
  if (y == 0 || x == 1) return out = 1, true;
  if (IsNan(x) || IsNan(y)) return out = x + y, true;
  if (x == 0) {
    const bool odd = IsOddInteger(y);
    out = y < 0 ? (odd ? CopySign(Infinity(), x) : Infinity()) : (odd ? x : 0.0);
    return true;
  }
  if (IsInf(y)) {
    out = Abs(x) == 1 ? 1.0 : ((Abs(x) < 1) == (y < 0) ? Infinity() : 0.0);
    return true;
  }
  if (IsInf(x)) {
    const bool odd = IsOddInteger(y) && SignBit(x);
    out = y < 0 ? (odd ? -0.0 : 0.0) : (odd ? -Infinity() : Infinity());
    return true;
  }
  if (x < 0 && !IsInteger(y)) return out = NaN(), true;
  return false;
}

float PowFloat(float x, float y) {
  if (y == 1) return x;
  if (y == 2) return x * x;
  double special = 0;
  if (PowSpecial(x, y, special)) return static_cast<float>(special);
  const double magnitude = Exp2Of(static_cast<double>(y) * Log2Of(Abs(x)));
  return static_cast<float>(x < 0 && IsOddInteger(y) ? -magnitude : magnitude);
}

float HypotFloat(float x, float y) {
  if (IsInf(x) || IsInf(y)) return static_cast<float>(Infinity());
  const double dx = x, dy = y;
  return static_cast<float>(Sqrt(dx * dx + dy * dy));
}

}  // namespace

float Sin(float x) {
  return static_cast<float>(SinOf(x));
}
float Cos(float x) {
  return static_cast<float>(CosOf(x));
}
float Tan(float x) {
  return static_cast<float>(TanOf(x));
}
float Asin(float x) {
  return static_cast<float>(AsinOf(x));
}
float Acos(float x) {
  return static_cast<float>(AcosOf(x));
}
float Atan(float x) {
  return static_cast<float>(AtanOf(x));
}
float Atan2(float y, float x) {
  return static_cast<float>(Atan2Of(y, x));
}
float Exp(float x) {
  return static_cast<float>(ExpOf(x));
}
float Exp2(float x) {
  return static_cast<float>(Exp2Of(x));
}
float Log(float x) {
  return static_cast<float>(LogOf(x));
}
float Log2(float x) {
  return static_cast<float>(Log2Of(x));
}
float Pow(float x, float y) {
  return PowFloat(x, y);
}
float Hypot(float x, float y) {
  return HypotFloat(x, y);
}

double Sin(double x) {
  return SinOf(x);
}
double Cos(double x) {
  return CosOf(x);
}
double Tan(double x) {
  return TanOf(x);
}
double Asin(double x) {
  return AsinOf(x);
}
double Acos(double x) {
  return AcosOf(x);
}
double Atan(double x) {
  return AtanOf(x);
}
double Atan2(double y, double x) {
  return Atan2Of(y, x);
}
double Exp(double x) {
  return ExpOf(x);
}
double Exp2(double x) {
  return Exp2Of(x);
}
double Log(double x) {
  return LogOf(x);
}
double Log2(double x) {
  return Log2Of(x);
}

}  // namespace platform

// --- the C library's float names ---
//
// Bullet (Debian's shared libraries on the desktop, our own build of it on the web) calls these
// by their C names; defined in the program, they take the place of the C library's.
extern "C" {
float sinf(float x) {
  return platform::Sin(x);
}
float cosf(float x) {
  return platform::Cos(x);
}
void sincosf(float x, float* s, float* c) {
  *s = platform::Sin(x);
  *c = platform::Cos(x);
}
float tanf(float x) {
  return platform::Tan(x);
}
float asinf(float x) {
  return platform::Asin(x);
}
float acosf(float x) {
  return platform::Acos(x);
}
float atanf(float x) {
  return platform::Atan(x);
}
float atan2f(float y, float x) {
  return platform::Atan2(y, x);
}
float expf(float x) {
  return platform::Exp(x);
}
float exp2f(float x) {
  return platform::Exp2(x);
}
float logf(float x) {
  return platform::Log(x);
}
float log2f(float x) {
  return platform::Log2(x);
}
float powf(float x, float y) {
  return platform::Pow(x, y);
}
float hypotf(float x, float y) {
  return platform::Hypot(x, y);
}
}
