// For full-screen passes (Transition with a shader): the effect's unit square becomes uv, and
// the position goes through the fixed-function matrices.
varying vec2 uv;

void main()
{
    uv = gl_Vertex.xy;
    gl_Position = ftransform();
}
