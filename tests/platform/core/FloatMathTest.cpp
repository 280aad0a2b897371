// The engine's elementary functions against the C library: their accuracy in ulps, the C
// standard's special values, that the C names in the program are the engine's (so Bullet calls
// them), and that the game's sources call no <cmath> function that the C libraries disagree on.
#include "platform/core/FloatMath.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace platform {
namespace {

// The C library itself, looked up past the program's own definitions of the float names.
void* LibM() {
  static void* handle = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
  return handle;
}

template <typename F>
F* FromLibM(const char* name) {
  void* symbol = LibM() ? dlsym(LibM(), name) : nullptr;
  if (!symbol) ADD_FAILURE() << "libm has no " << name;
  return reinterpret_cast<F*>(symbol);
}

// The distance from `value` to the exact result `exact` in units of the last place of T there.
template <typename T>
long double UlpError(T value, long double exact) {
  if (std::isnan(exact)) return std::isnan(value) ? 0 : 1e9;
  if (std::isinf(exact)) return value == exact ? 0 : 1e9;
  const T nearest = static_cast<T>(exact);
  const T above = std::nextafter(std::fabs(nearest), std::numeric_limits<T>::infinity());
  const long double ulp =
      static_cast<long double>(above) - std::fabs(static_cast<long double>(nearest));
  return std::fabs(static_cast<long double>(value) - exact) / ulp;
}

std::vector<double> Uniform(double lo, double hi, int count, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> d(lo, hi);
  std::vector<double> out(count);
  for (double& v : out) v = d(rng);
  return out;
}

// Both signs, magnitudes spread evenly in their exponent from 2^lo to 2^hi.
std::vector<double> Logarithmic(int lo, int hi, int count, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> e(lo, hi);
  std::vector<double> out(count);
  for (size_t i = 0; i < out.size(); ++i) out[i] = (i % 2 ? -1 : 1) * std::exp2(e(rng));
  return out;
}

struct OneArgument {
  const char* name;
  float (*ours)(float);
  double (*oursDouble)(double);  // null when only the float one exists
  const char* reference;         // libm's double function: the exact value for a float
  const char* referenceLong;     // libm's long double function: the exact value for a double
  std::vector<double> arguments;
  double floatLimit, doubleLimit;
};

std::vector<OneArgument> OneArgumentFunctions() {
  auto join = [](std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<double> angles =
      join(Uniform(-100, 100, 200000, 1), Logarithmic(-30, 20, 40000, 2));
  // The sine and cosine series end in +x^17/17! and -x^18/18!: with either sign wrong the double
  // functions stray past 1.4 ulp and the tangent past 3.
  return {
      {"sin", Sin, Sin, "sin", "sinl", angles, 1, 1},
      {"cos", Cos, Cos, "cos", "cosl", angles, 1, 1},
      {"tan", Tan, Tan, "tan", "tanl", angles, 1, 3},
      {"asin", Asin, Asin, "asin", "asinl",
       join(Uniform(-1, 1, 100000, 3), Logarithmic(-30, 0, 20000, 4)), 1, 4},
      {"acos", Acos, Acos, "acos", "acosl",
       join(Uniform(-1, 1, 100000, 5), Logarithmic(-30, 0, 20000, 6)), 1, 4},
      {"atan", Atan, Atan, "atan", "atanl", Logarithmic(-30, 30, 100000, 7), 1, 4},
      {"exp", Exp, Exp, "exp", "expl", Uniform(-103, 88, 100000, 8), 1, 2},
      {"exp2", Exp2, Exp2, "exp2", "exp2l", Uniform(-149, 127, 100000, 9), 1, 2},
      {"log", Log, Log, "log", "logl", Logarithmic(-149, 127, 100000, 10), 1, 2},
      {"log2", Log2, Log2, "log2", "log2l", Logarithmic(-149, 127, 100000, 11), 1, 2},
  };
}

TEST(FloatMath, EveryFunctionIsWithinItsUlpsOfTheCLibrary) {
  for (const OneArgument& f : OneArgumentFunctions()) {
    SCOPED_TRACE(f.name);
    auto* reference = FromLibM<double(double)>(f.reference);
    auto* referenceLong = FromLibM<long double(long double)>(f.referenceLong);
    ASSERT_TRUE(reference && referenceLong);
    long double worstFloat = 0, worstDouble = 0;
    for (const double a : f.arguments) {
      for (const double v : {a, -a}) {
        const float x = static_cast<float>(v);
        if (std::isinf(x)) continue;
        const double exact = reference(x);
        if (!std::isnan(exact))
          worstFloat = std::max(worstFloat, UlpError<float>(f.ours(x), exact));
        const long double exactLong = referenceLong(v);
        if (!std::isnan(exactLong) && std::fabs(exactLong) <= std::numeric_limits<double>::max())
          worstDouble = std::max(worstDouble, UlpError<double>(f.oursDouble(v), exactLong));
      }
    }
    std::cout << "  " << f.name << ": float " << static_cast<double>(worstFloat) << " ulp, double "
              << static_cast<double>(worstDouble) << " ulp\n";
    EXPECT_LE(worstFloat, f.floatLimit);
    EXPECT_LE(worstDouble, f.doubleLimit);
  }
}

TEST(FloatMath, TwoArgumentFunctionsAreWithinTheirUlps) {
  auto* atan2Exact = FromLibM<double(double, double)>("atan2");
  auto* atan2Long = FromLibM<long double(long double, long double)>("atan2l");
  auto* powExact = FromLibM<double(double, double)>("pow");
  auto* hypotExact = FromLibM<double(double, double)>("hypot");
  ASSERT_TRUE(atan2Exact && atan2Long && powExact && hypotExact);
  const std::vector<double> ys = Logarithmic(-40, 40, 60000, 12),
                            xs = Logarithmic(-40, 40, 60000, 13);
  long double atan2Float = 0, atan2Double = 0, hypotFloat = 0;
  for (size_t i = 0; i < xs.size(); ++i) {
    const float y = static_cast<float>(ys[i]), x = static_cast<float>(xs[i]);
    atan2Float = std::max(atan2Float, UlpError<float>(Atan2(y, x), atan2Exact(y, x)));
    atan2Double =
        std::max(atan2Double, UlpError<double>(Atan2(ys[i], xs[i]), atan2Long(ys[i], xs[i])));
    hypotFloat = std::max(hypotFloat, UlpError<float>(Hypot(y, x), hypotExact(y, x)));
  }
  // Powers over bases 1/1000..1000 and exponents -10..10, and negative bases to integer powers.
  long double powFloat = 0;
  const std::vector<double> bases = Uniform(-9.97, 9.97, 100000, 14),
                            powers = Uniform(-10, 10, 100000, 15);
  for (size_t i = 0; i < bases.size(); ++i) {
    const float x = static_cast<float>(std::exp2(bases[i])), y = static_cast<float>(powers[i]);
    powFloat = std::max(powFloat, UlpError<float>(Pow(x, y), powExact(x, y)));
    const float n = std::round(y);
    powFloat = std::max(powFloat, UlpError<float>(Pow(-x, n), powExact(-x, n)));
  }
  std::cout << "  atan2: float " << static_cast<double>(atan2Float) << " ulp, double "
            << static_cast<double>(atan2Double) << " ulp\n  pow: float "
            << static_cast<double>(powFloat) << " ulp\n  hypot: float "
            << static_cast<double>(hypotFloat) << " ulp\n";
  EXPECT_LE(atan2Float, 1);
  EXPECT_LE(atan2Double, 4);
  EXPECT_LE(powFloat, 1);
  EXPECT_LE(hypotFloat, 1);
}

// The same bits, or both NaN.
bool Same(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(FloatMath, SpecialValuesAreTheCStandards) {
  const float inf = std::numeric_limits<float>::infinity(),
              nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> specials = {0.0f,  -0.0f,  1.0f,  -1.0f, 0.5f,  -0.5f,  2.0f,
                                       -2.0f, 3.0f,   -3.0f, 2.5f,  -2.5f, 1e-40f, -1e-40f,
                                       3e38f, -3e38f, inf,   -inf,  nan};
  struct Unary {
    const char* name;
    float (*ours)(float);
  };
  for (const Unary f : {Unary{"sinf", Sin},
                        {"cosf", Cos},
                        {"tanf", Tan},
                        {"asinf", Asin},
                        {"acosf", Acos},
                        {"atanf", Atan},
                        {"expf", Exp},
                        {"exp2f", Exp2},
                        {"logf", Log},
                        {"log2f", Log2}}) {
    auto* c = FromLibM<float(float)>(f.name);
    ASSERT_TRUE(c);
    for (const float x : specials) {
      const float expected = c(x);
      // Exact values of the standard (zeros, infinities, NaN, 1) must match bit for bit.
      if (std::isnan(expected) || std::isinf(expected) || expected == 0 || expected == 1 ||
          std::isinf(x) || x == 0) {
        EXPECT_TRUE(Same(f.ours(x), expected))
            << f.name << "(" << x << ") = " << f.ours(x) << ", C library " << expected;
      }
    }
  }
  struct Binary {
    const char* name;
    float (*ours)(float, float);
  };
  for (const Binary f : {Binary{"atan2f", Atan2}, {"powf", Pow}, {"hypotf", Hypot}}) {
    auto* c = FromLibM<float(float, float)>(f.name);
    ASSERT_TRUE(c);
    for (const float a : specials)
      for (const float b : specials) {
        const float expected = c(a, b);
        if (std::isnan(expected) || std::isinf(expected) || expected == 0 ||
            std::fabs(expected) == 1 || std::isinf(a) || std::isinf(b) || a == 0 || b == 0) {
          EXPECT_LE(UlpError<float>(f.ours(a, b), expected),
                    std::isnan(expected) || std::isinf(expected) ? 0 : 1)
              << f.name << "(" << a << ", " << b << ") = " << f.ours(a, b) << ", C library "
              << expected;
        }
        if (expected == 0 || std::isinf(expected)) {
          EXPECT_TRUE(Same(f.ours(a, b), expected)) << f.name << "(" << a << ", " << b << ") sign";
        }
      }
  }
}

TEST(FloatMath, FarArgumentsStayFiniteAndBounded) {
  for (const float x : {1.6e6f, -3.0e7f, 1e20f, 3.4e38f, -3.4e38f}) {
    EXPECT_LE(std::fabs(Sin(x)), 1.0f) << x;
    EXPECT_LE(std::fabs(Cos(x)), 1.0f) << x;
    EXPECT_NEAR(Sin(x) * Sin(x) + Cos(x) * Cos(x), 1.0f, 1e-6f) << x;
  }
}

// The C names resolve, for the whole program and so for Bullet's libraries, to the engine's.
TEST(FloatMath, TheProgramsCNamesAreTheEngines) {
  for (const char* name : {"sinf", "cosf", "sincosf", "tanf", "asinf", "acosf", "atanf", "atan2f",
                           "expf", "exp2f", "logf", "log2f", "powf", "hypotf"}) {
    void* program = dlsym(RTLD_DEFAULT, name);
    ASSERT_NE(program, nullptr) << name;
    EXPECT_NE(program, dlsym(LibM(), name)) << name << " is still the C library's";
  }
  // An argument where the engine and glibc differ in the last bit; Bullet's call gives the
  // engine's.
  auto* programSin = reinterpret_cast<float (*)(float)>(dlsym(RTLD_DEFAULT, "sinf"));
  auto* programSincos =
      reinterpret_cast<void (*)(float, float*, float*)>(dlsym(RTLD_DEFAULT, "sincosf"));
  for (const double a : Uniform(-100, 100, 20000, 16)) {
    const float x = static_cast<float>(a);
    float s = 0, c = 0;
    programSincos(x, &s, &c);
    ASSERT_TRUE(Same(programSin(x), Sin(x)) && Same(s, Sin(x)) && Same(c, Cos(x))) << x;
  }
}

// No game or engine source calls a <cmath> function whose last bits depend on the C library.
TEST(FloatMath, SourcesCallNoCLibraryElementaryFunction) {
  namespace fs = std::filesystem;
  const fs::path src = fs::path(BARRAGE_SOURCE_CONTENT_DIR).parent_path() / "src";
  const std::regex qualified(
      R"(std::(sin|cos|tan|asin|acos|atan|atan2|exp|exp2|log|log2|log10|pow|hypot|sinh|cosh|tanh)\s*\()");
  const std::regex cName(
      R"(\b(sinf|cosf|tanf|asinf|acosf|atanf|atan2f|expf|exp2f|logf|log2f|powf|hypotf)\s*\()");
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    if (entry.path().filename() == "FloatMath.cpp") continue;
    ++files;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    EXPECT_FALSE(std::regex_search(s, qualified))
        << entry.path() << " calls <cmath>; use platform/core/FloatMath.h";
    EXPECT_FALSE(std::regex_search(s, cName))
        << entry.path() << " calls the C library's float functions";
  }
  EXPECT_GT(files, 100);
}

}  // namespace
}  // namespace platform
