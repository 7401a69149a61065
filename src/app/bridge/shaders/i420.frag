#version 440

layout(location = 0) in vec2 lumaCoord;
layout(location = 1) in vec2 chromaCoord;

layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 chromaScale;
    float fullRange;
};

layout(binding = 1) uniform sampler2D lumaPlane;
layout(binding = 2) uniform sampler2D cbPlane;
layout(binding = 3) uniform sampler2D crPlane;

// BT.709 Y'CbCr to R'G'B'. Limited range puts black at 16 and white at 235, and chroma at 16 to 240
// around 128; full range spans 0 to 255 with chroma around 128.
void main() {
    float y = texture(lumaPlane, lumaCoord).r;
    vec2 c = vec2(texture(cbPlane, chromaCoord).r, texture(crPlane, chromaCoord).r) - 128.0 / 255.0;
    if (fullRange < 0.5) {
        y = (y - 16.0 / 255.0) * (255.0 / 219.0);
        c *= 255.0 / 224.0;
    }
    vec3 rgb = vec3(y + 1.5748 * c.y, y - 0.187324 * c.x - 0.468124 * c.y, y + 1.8556 * c.x);
    fragColor = vec4(clamp(rgb, 0.0, 1.0), 1.0) * qt_Opacity;
}
