// Shader sources. Lighting is forward: hemisphere ambient, one sun (shadowed through its depth
// map with a soft, filtered edge) and up to eight point or spot lights with a smooth range
// falloff, Blinn-Phong highlights scaled by glossiness, emission on top, a soft shoulder for
// bright lit colours, then fog by view distance (additive surfaces fade out in fog instead of
// taking its colour).
#include "platform/render/gl/Shaders.h"

#include <sstream>

namespace platform::gl {
namespace {

// The world matrix arrives as three rows, so each world coordinate is a dot product with
// (position, 1); locations 3 to 9 follow the seven vec4s of InstanceData. The cofactor matrix is
// the inverse transpose times the determinant, so its sign is undone for mirrored placements. A
// scale of (2, 1, 1) turns the normal (1, 1, 0) into (1, 2, 0), still square to the stretched
// surface but no longer of unit length. In VertexLight a spot cosine below -1 marks a point light;
// a spot at 0.5 reaches full strength at 0.625, a quarter of the way to 1.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iEmission;
layout(location = 8) in vec4 iUvTransform;
layout(location = 9) in vec4 iSurface;

uniform mat4 uViewProjection;

out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vEmission;
out float vMetallic;

#ifdef VERTEX_LIGHT
// The cheapest lighting: hemisphere ambient, the sun and the point and spot lights worked out at
// the vertices (exact on flat faces for all but the point lights) and blended across the faces.
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientEquator;
uniform vec3 uAmbientGround;
uniform int uPointCount;
uniform vec4 uPointPositionRange[8];
uniform vec4 uPointColor[8];
uniform vec4 uPointSpot[8];
out vec3 vLight;

vec3 VertexLight(vec3 n, vec3 world) {
  float up = n.y;
  vec3 light = up >= 0.0 ? mix(uAmbientEquator, uAmbientSky, up) : mix(uAmbientEquator, uAmbientGround, -up);
  light += uSunColor * max(dot(n, -uSunDirection), 0.0);
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPositionRange[i].xyz - world;
    float dist = length(d);
    float range = uPointPositionRange[i].w;
    float fall = clamp(1.0 - (dist * dist) / (range * range), 0.0, 1.0);
    fall *= fall;
    vec3 l = d / max(dist, 1e-4);
    if (uPointSpot[i].w >= -1.0) {
      float c = dot(-l, uPointSpot[i].xyz);
      fall *= smoothstep(uPointSpot[i].w, mix(uPointSpot[i].w, 1.0, 0.25), c);
    }
    light += uPointColor[i].rgb * fall * max(dot(n, l), 0.0);
  }
  return light;
}
#endif

void main() {
  vec4 p = vec4(aPosition, 1.0);
  vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
  // Normals go through the cofactor matrix: right under non-uniform scale and mirroring.
  vec3 c0 = vec3(iRow0.x, iRow1.x, iRow2.x);
  vec3 c1 = vec3(iRow0.y, iRow1.y, iRow2.y);
  vec3 c2 = vec3(iRow0.z, iRow1.z, iRow2.z);
  mat3 cofactor = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1));
  float det = dot(c0, cross(c1, c2));
  vNormal = cofactor * aNormal * (det < 0.0 ? -1.0 : 1.0);
  vWorld = world;
  vUv = aUv * iUvTransform.xy + iUvTransform.zw;
  vColor = iColor;
  vEmission = iEmission;
  vMetallic = iSurface.x;
#ifdef VERTEX_LIGHT
  vLight = VertexLight(normalize(vNormal), world);
#endif
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// LIT, VERTEX_LIGHT, PLAIN and ADDITIVE choose the path; only per-pixel lighting calls
// SunVisibility, so vertex-lit surfaces show no sun shadow. Point light falls as (1 - (dist /
// range)^2)^2: at half range 0.75 squared, about 0.56, reaching zero smoothly at the range.
// Shoulder leaves 0.8 alone and turns 1.0 into about 0.93. Emission is added after it so glows
// keep their full value. Linear fog from 10 to 50 keeps half of the colour at distance 30. The
// normal is normalised again because interpolation and the cofactor matrix both change its length.
constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vEmission;
in float vMetallic;
#ifdef VERTEX_LIGHT
in vec3 vLight;
#endif

uniform sampler2D uTexture;
uniform vec3 uCameraPosition;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientEquator;
uniform vec3 uAmbientGround;
uniform int uPointCount;
uniform vec4 uPointPositionRange[8];
uniform vec4 uPointColor[8];
uniform vec4 uPointSpot[8];
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
uniform int uShadowOn;
uniform highp sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;
uniform vec4 uShadowParams;  // normal offset (world units), strength, depth bias, texel (map units)

layout(location = 0) out vec4 fragColor;

// How much of the sun reaches this point: 1 in the open, down to 1 - strength in full shadow.
// The point is looked up a little off the surface along its normal, further where the sun
// grazes it, so a surface never shadows itself; four filtered taps soften the edge; towards the
// rim of the mapped area the shadow fades out instead of ending at a line.
float SunVisibility(vec3 n, float sunFacing) {
  if (uShadowOn == 0) return 1.0;
  vec3 p = vWorld + n * (uShadowParams.x * (1.0 + 2.0 * (1.0 - sunFacing)));
  vec3 c = (uShadowMatrix * vec4(p, 1.0)).xyz * 0.5 + 0.5;
  vec2 rim = abs(c.xy - 0.5) * 2.0;
  float reach = max(rim.x, rim.y);
  if (reach >= 1.0 || c.z >= 1.0) return 1.0;
  // Four filtered taps a texel off each way: each compares the four texels around it and blends
  // them, so the edge is softened over about four texels (as wide as nine taps 1.25 apart were).
  float d = uShadowParams.w;
  float z = c.z - uShadowParams.z;
  float lit = texture(uShadowMap, vec3(c.xy + vec2(-d, -d), z)) + texture(uShadowMap, vec3(c.xy + vec2(d, -d), z)) +
              texture(uShadowMap, vec3(c.xy + vec2(-d, d), z)) + texture(uShadowMap, vec3(c.xy + vec2(d, d), z));
  float shade = (1.0 - lit * 0.25) * uShadowParams.y;
  return 1.0 - shade * (1.0 - smoothstep(0.8, 1.0, reach));
}

// Lit colours above 0.8 bend smoothly towards 1 instead of clipping: a white wall in full sun
// keeps its shading. Unlit colours and emission are drawn as given.
vec3 Shoulder(vec3 c) {
  const float k = 0.8;
  vec3 over = max(c - k, 0.0);
  return min(c, vec3(k)) + (1.0 - k) * (1.0 - exp(-over / (1.0 - k)));
}

float FogFactor(float distance) {
  if (uFogMode == 1) return clamp((uFogParams.y - distance) / (uFogParams.y - uFogParams.x), 0.0, 1.0);
  if (uFogMode == 2) return exp(-uFogParams.z * distance);
  return 1.0;
}

void main() {
  vec4 base = vColor * texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
  vec3 toCamera = uCameraPosition - vWorld;
  float distance = length(toCamera);
#if defined(LIT) && defined(VERTEX_LIGHT)
  float metal = clamp(vMetallic, 0.0, 1.0);
  vec3 lit = base.rgb * (vLight * (1.0 - 0.6 * metal) + uAmbientSky * metal * 0.6);
  vec3 color = Shoulder(lit) + vEmission.rgb;
#elif defined(LIT)
  vec3 n = normalize(vNormal);
  vec3 v = toCamera / max(distance, 1e-4);
  float up = n.y;
  vec3 light = up >= 0.0 ? mix(uAmbientEquator, uAmbientSky, up) : mix(uAmbientEquator, uAmbientGround, -up);
  float gloss = clamp(vEmission.a, 0.0, 1.0);
  float power = mix(6.0, 96.0, gloss);
  vec3 highlight = vec3(0.0);
  vec3 toSun = -uSunDirection;
  float sunFacing = max(dot(n, toSun), 0.0);
  if (sunFacing > 0.0) {
    vec3 sun = uSunColor * SunVisibility(n, sunFacing);
    light += sun * sunFacing;
#ifndef PLAIN
    highlight += sun * pow(max(dot(n, normalize(toSun + v)), 0.0), power);
#endif
  }
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPositionRange[i].xyz - vWorld;
    float dist = length(d);
    float range = uPointPositionRange[i].w;
    if (dist >= range) continue;  // out of reach: it adds nothing, and whole blocks of pixels skip it
    float fall = clamp(1.0 - (dist * dist) / (range * range), 0.0, 1.0);
    fall *= fall;
    vec3 l = d / max(dist, 1e-4);
    if (uPointSpot[i].w >= -1.0) {
      float c = dot(-l, uPointSpot[i].xyz);
      fall *= smoothstep(uPointSpot[i].w, mix(uPointSpot[i].w, 1.0, 0.25), c);
    }
    float facing = max(dot(n, l), 0.0);
    light += uPointColor[i].rgb * fall * facing;
#ifndef PLAIN
    if (facing > 0.0) highlight += uPointColor[i].rgb * fall * pow(max(dot(n, normalize(l + v)), 0.0), power);
#endif
  }
#ifdef PLAIN
  // Without highlights: metal keeps its darker diffuse colour, lit by the ambient sky instead.
  float metal = clamp(vMetallic, 0.0, 1.0);
  vec3 lit = base.rgb * (light * (1.0 - 0.6 * metal) + uAmbientSky * metal * 0.6);
#else
  // Metal: less diffuse colour, highlights and a dim reflection of the sky tinted by the surface.
  float metal = clamp(vMetallic, 0.0, 1.0);
  vec3 reflected = reflect(-v, n);
  vec3 sky = mix(uAmbientGround, uAmbientSky, reflected.y * 0.5 + 0.5);
  vec3 shine = mix(vec3(1.0), base.rgb, metal) * gloss * (1.0 + metal);
  vec3 lit = base.rgb * light * (1.0 - 0.6 * metal) + highlight * shine + sky * base.rgb * metal * 0.6;
#endif
  vec3 color = Shoulder(lit) + vEmission.rgb;
#else
  vec3 color = base.rgb + vEmission.rgb;
#endif
  float fog = FogFactor(distance);
#ifdef ADDITIVE
  fragColor = vec4(color * fog, base.a);
#else
  fragColor = vec4(mix(uFogColor, color, fog), base.a);
#endif
}
)";

// The sun's depth map: opaque meshes seen from the sun, depth only.
constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;
uniform mat4 uViewProjection;
void main() {
  vec4 p = vec4(aPosition, 1.0);
  gl_Position = uViewProjection * vec4(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p), 1.0);
}
)";

// Depth is written by the rasteriser itself, so the empty body is enough and no colour output is
// declared. The vertex stage above reads the same attribute locations as the mesh shader for
// position and world rows, which lets both take the same vertex and instance layout.
constexpr const char* kShadowFragment = R"(
void main() {}
)";

// The corners come from gl_VertexID alone, so no vertex attributes are read: ids 0, 1 and 2 give
// (-1, -1), (3, -1) and (-1, 3), a triangle that covers the whole -1..1 square and is clipped to
// it. With z equal to w the depth is exactly 1, so a depth test against a buffer cleared to 1 must
// accept equal values or the sky disappears.
constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  // One triangle over the whole screen, drawn at the far plane.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Each pixel's view ray is rebuilt from the camera axes and the tangents of the half angles, so
// the sky follows the camera's turn but not its position. After normalising, e is the sine of the
// elevation. Exponents below 1 make the colours change fastest near the horizon: at e = 0.1 the
// sky is already a quarter of the way to its top colour. Splitting on the sign of e keeps the base
// of pow from going negative. The high power draws the small sun disc, the low one its wide halo;
// a black sun colour adds neither. Fog covers the horizon fully and fades to about 5% at e = 0.5.
constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
uniform vec3 uForward;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec2 uTanHalf;
uniform vec3 uSkyColor;
uniform vec3 uHorizonColor;
uniform vec3 uGroundColor;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform int uFogMode;
uniform vec3 uFogColor;
layout(location = 0) out vec4 fragColor;
void main() {
  vec3 dir = normalize(uForward + uRight * (vNdc.x * uTanHalf.x) + uUp * (vNdc.y * uTanHalf.y));
  float e = dir.y;
  vec3 color = e >= 0.0 ? mix(uHorizonColor, uSkyColor, pow(e, 0.6)) : mix(uHorizonColor, uGroundColor, pow(-e, 0.35));
  float toward = max(dot(dir, -uSunDirection), 0.0);
  color += uSunColor * (pow(toward, 600.0) * 2.5 + pow(toward, 12.0) * 0.18);
  // In fog the horizon melts into the fog colour.
  if (uFogMode != 0) color = mix(color, uFogColor, exp(-abs(e) * 6.0));
  fragColor = vec4(color, 1.0);
}
)";

// Positions are already in world space, so there is no per-object matrix. The camera distance is
// measured at the corners and interpolated over the quad, which spares the fragment stage from
// needing the world position. The attributes follow the field order of ParticleVertex: position,
// uv, colour.
constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
out vec2 vUv;
out vec4 vColor;
out float vDistance;
void main() {
  vUv = aUv;
  vColor = aColor;
  vDistance = length(aPosition - uCameraPosition);
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Fog lowers alpha instead of mixing in a fog colour, so distant particles fade out and this stage
// needs only the fog's mode and parameters: start, end and density in x, y and z. With DISTORTION
// the screen copy is read at a shifted place. The shift is at most 0.012 of the screen on each
// axis, scaled by the mask, so it shrinks to nothing at the particle's soft edge together with its
// alpha. Alpha is full from a mask of two thirds up, which hides the unbent picture behind the
// dense part.
constexpr const char* kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vDistance;
uniform sampler2D uTexture;
uniform sampler2D uScreen;
uniform vec2 uScreenSize;
uniform float uTime;
uniform int uFogMode;
uniform vec3 uFogParams;
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 t = texture(uTexture, vUv);
#ifdef DISTORTION
  // The picture behind is bent by a rippling offset, strongest where the particle is dense.
  float mask = t.a * vColor.a;
  vec2 wobble = vec2(sin(vUv.y * 14.0 + uTime * 9.0), cos(vUv.x * 14.0 + uTime * 7.0));
  vec2 at = gl_FragCoord.xy / uScreenSize + wobble * 0.012 * mask;
  fragColor = vec4(texture(uScreen, at).rgb, clamp(mask * 1.5, 0.0, 1.0));
#else
  float fog = 1.0;
  if (uFogMode == 1) fog = clamp((uFogParams.y - vDistance) / (uFogParams.y - uFogParams.x), 0.0, 1.0);
  if (uFogMode == 2) fog = exp(-uFogParams.z * vDistance);
  fragColor = vec4(vColor.rgb * t.rgb, vColor.a * t.a * fog);
#endif
}
)";

// BLUR_PASS: the across pass of a blurred image, one triangle over the whole screen (held to
// the rows the image needs by the scissor). BLUR: the image itself, blurring down as it draws.
constexpr const char* kCanvasVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aGlyph;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
out float vGlyph;
void main() {
#ifdef BLUR_PASS
  vUv = vec2(0.0);
  vColor = vec4(1.0);
  vGlyph = 0.0;
  gl_Position = vec4(vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0, 0.0, 1.0);
#else
  vUv = aUv;
  vColor = aColor;
  vGlyph = aGlyph;
  gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
#endif
}
)";

// Paired taps rely on linear filtering of uScreen: a read between two texels returns both,
// weighted by its position. With radius 5, sigma is 2 and the first pair weighs 0.88 and 0.61, so
// it is read 1.41 pixels out; the last tap has no partner and sits at exactly 5. Dividing by the
// summed weights keeps a flat colour unchanged. A radius of 0 returns early, before sigma would be
// a divisor. Blur lookups divide by uTargetSize because gl_FragCoord counts pixels of the target,
// which may be fewer than the screen's. Ordinary glyphs take only their coverage, from the red
// channel, while pictures are multiplied by the colour.
constexpr const char* kCanvasFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vGlyph;
uniform sampler2D uPictures;
uniform sampler2D uGlyphs;
uniform sampler2D uScreen;
uniform vec2 uScreenSize;
uniform vec2 uTargetSize;   // pixels of the picture drawn into (the screen's, or fewer when scaled)
uniform vec2 uBlurStep;     // one pixel along this pass, in texture units
uniform float uBlurRadius;  // pixels; 0 reads the picture as it is
layout(location = 0) out vec4 fragColor;

#if defined(BLUR) || defined(BLUR_PASS)
// A Gaussian along one direction out to the radius (sigma = radius / 2.5). Neighbouring taps go
// in pairs, one filtered read between them weighted by both, so a radius of r reads about r + 1
// times.
vec3 BlurAlong(vec2 at) {
  vec3 sum = texture(uScreen, at).rgb;
  if (uBlurRadius <= 0.0) return sum;
  float sigma = uBlurRadius / 2.5;
  float k = -0.5 / (sigma * sigma);
  int n = min(int(ceil(uBlurRadius)), 64);
  float total = 1.0;
  for (int i = 1; i <= n; i += 2) {
    float a = float(i);
    float b = a + 1.0;
    float wa = exp(k * a * a);
    float wb = i + 1 <= n ? exp(k * b * b) : 0.0;
    float w = wa + wb;
    vec2 o = uBlurStep * ((a * wa + b * wb) / w);
    sum += (texture(uScreen, at + o).rgb + texture(uScreen, at - o).rgb) * w;
    total += 2.0 * w;
  }
  return sum / total;
}
#endif

void main() {
#if defined(BLUR_PASS)
  fragColor = vec4(BlurAlong(gl_FragCoord.xy / uTargetSize), 1.0);
#elif defined(BLUR)
  vec4 picture = texture(uPictures, vUv);
  fragColor = vec4(BlurAlong(gl_FragCoord.xy / uTargetSize) * vColor.rgb * picture.rgb, vColor.a * picture.a);
#else
  if (vGlyph > 0.5) fragColor = vec4(vColor.rgb, vColor.a * texture(uGlyphs, vUv).r);
  else fragColor = vColor * texture(uPictures, vUv);
#endif
}
)";

}  // namespace

// The pair is in vertex, fragment order. These bodies carry no version line and are not complete
// shaders until ComposeShader has put one in front; both stages must be given the same defines, as
// VERTEX_LIGHT adds an output that the other stage reads.
ShaderProgramSource MeshShader() {
  return {kMeshVertex, kMeshFragment};
}
ShaderProgramSource ShadowShader() {
  return {kShadowVertex, kShadowFragment};
}
// Drawn as three vertices without a vertex buffer, since the corners come from the vertex number.
ShaderProgramSource SkyShader() {
  return {kSkyVertex, kSkyFragment};
}
ShaderProgramSource ParticleShader() {
  return {kParticleVertex, kParticleFragment};
}
// One source pair serves three programs: no define for ordinary batches, BLUR_PASS for the across
// pass, and BLUR for the image that finishes the blur as it is drawn.
ShaderProgramSource CanvasShader() {
  return {kCanvasVertex, kCanvasFragment};
}

// Joins version line, precision, defines and body in that order. GLSL wants the version before
// anything but comments and blank space, and the defines must come before the #ifdef lines that
// test them.
std::string ComposeShader(Flavor flavor, ShaderStage stage, const std::string& defines,
                          const char* body) {
  std::ostringstream s;
  if (flavor == Flavor::Es30) {
    s << "#version 300 es\n";
    // ES fragment shaders have no default float precision, so leaving this out would stop them
    // compiling. Shadow samplers have no default either, which is why the mesh fragment body marks
    // its own as highp.
    s << (stage == ShaderStage::Fragment ? "precision highp float;\nprecision mediump sampler2D;\n"
                                         : "precision highp float;\n");
  } else {
    // Desktop GL needs no precision lines; version 330 is the first with layout locations on
    // vertex inputs in the core language.
    s << "#version 330 core\n";
  }
  std::istringstream names(defines);
  // Names are split at white space: "LIT PLAIN" becomes two lines, each defining its name as 1,
  // and an empty string adds none.
  for (std::string name; names >> name;) s << "#define " << name << " 1\n";
  s << body;
  return s.str();
}

}  // namespace platform::gl
