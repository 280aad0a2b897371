// The engine's own elementary functions: the same bits on every platform.
//
// C libraries disagree in the last bit of sin, cos, atan2 and their kin (glibc and the
// WebAssembly build's libc differ on up to a few percent of arguments), and one differing bit in
// a rotation is enough for two builds to replay a game differently. These functions use only
// IEEE operations (+ - * / sqrt, exact scaling), so every build computes the same result for the
// same argument. The game and the engine call them instead of <cmath>'s; the same file defines
// the C library's float names (sinf, cosf, sincosf, atan2f, powf ...) so that Bullet, linked
// into the same program, calls them too.
//
// Accuracy (measured against the C library by tests/platform/core/FloatMathTest.cpp): the float
// functions are computed in double and are within one ulp; the double ones within a few ulps.
// Sine, cosine and tangent reduce their argument exactly for |x| < 1.6e6; beyond that they work
// on x modulo the double nearest 2 pi.
#pragma once

namespace platform {

float Sin(float x);
float Cos(float x);
float Tan(float x);
float Asin(float x);
float Acos(float x);
float Atan(float x);
float Atan2(float y, float x);
float Exp(float x);
float Exp2(float x);
float Log(float x);
float Log2(float x);
float Pow(float x, float y);
float Hypot(float x, float y);

double Sin(double x);
double Cos(double x);
double Tan(double x);
double Asin(double x);
double Acos(double x);
double Atan(double x);
double Atan2(double y, double x);
double Exp(double x);
double Exp2(double x);
double Log(double x);
double Log2(double x);
// Only the float power is exact enough to offer; a double call is a mistake caught at compile time.
double Pow(double x, double y) = delete;
double Hypot(double x, double y) = delete;

}  // namespace platform
