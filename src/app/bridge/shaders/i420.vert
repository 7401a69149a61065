#version 440

layout(location = 0) in vec4 qt_VertexPosition;
layout(location = 1) in vec2 qt_VertexTexCoord;

layout(location = 0) out vec2 lumaCoord;
layout(location = 1) out vec2 chromaCoord;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 chromaScale;
    float fullRange;
};

out gl_PerVertex { vec4 gl_Position; };

void main() {
    lumaCoord = qt_VertexTexCoord;
    // Of an odd size, the chroma planes reach half a sample beyond the luma plane.
    chromaCoord = qt_VertexTexCoord * chromaScale;
    gl_Position = qt_Matrix * qt_VertexPosition;
}
