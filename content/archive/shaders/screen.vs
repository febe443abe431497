// The show's full-screen passes (a Transition with a shader): the effect's unit square becomes
// the texture coordinate uv, the position goes through the fixed-function matrices.
varying vec2 uv;

void main()
{
    uv = gl_Vertex.xy;
    gl_Position = ftransform();
}
