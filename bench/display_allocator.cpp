// Frame time of a geometry-heavy draw on the software renderer, with glibc's default allocator
// thresholds and with ConfigureAllocatorForRendering. The setting cannot be undone inside a
// process, so each variant runs in a process of its own:
//   bench_display_allocator                       runs both, one child process each
//   bench_display_allocator --allocator=default   (or =rendering) runs one in this process
// Needs a display: run under xvfb-run, or with SDL_VIDEODRIVER=offscreen.
#include "display/DisplayDevice.h"
#include "display/OpenGLCapabilities.h"
#include "display/OpenGLContext.h"
#include "display/RenderingAllocator.h"
#include "display/Window.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
const int g_nGrid = 128; // 128 x 128 = 16 384 vertices
const int g_nWidth = 640;
const int g_nHeight = 480;

// A lit sphere as the effects draw their meshes: client-side arrays and one indexed draw.
struct Mesh
{
    std::vector<GLfloat> positions;
    std::vector<GLfloat> normals;
    std::vector<GLuint> indices;

    Mesh()
    {
        for (int i = 0; i < g_nGrid; ++i)
            for (int j = 0; j < g_nGrid; ++j)
            {
                // Dividing by g_nGrid - 1 makes the last row and column land on the far ends: i =
                // 127 gives pi and j = 127 gives 2 pi. The seam is therefore stored twice, and
                // each pole is a row of 128 coinciding vertices.
                const float theta = float(M_PI) * float(i) / float(g_nGrid - 1);
                const float phi = 2.0f * float(M_PI) * float(j) / float(g_nGrid - 1);
                const float n[3] = {std::sin(theta) * std::cos(phi), std::cos(theta),
                                    std::sin(theta) * std::sin(phi)};
                for (int k = 0; k < 3; ++k)
                {
                    normals.push_back(n[k]);
                    positions.push_back(0.8f * n[k]);
                }
            }
        for (int i = 0; i + 1 < g_nGrid; ++i)
            for (int j = 0; j + 1 < g_nGrid; ++j)
            {
                // Corners of one grid cell: i = 0, j = 0 gives a 0, b 1, c 128, d 129, hence
                // triangles 0, 128, 1 and 1, 128, 129. The loops stop one short of the edge so d
                // never passes 16 383; the whole grid makes 127 x 127 x 6 = 96 774 indices.
                const GLuint a = GLuint(i * g_nGrid + j), b = a + 1, c = a + GLuint(g_nGrid),
                             d = c + 1;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
    }
};

struct Scene
{
    // Declaration order matters: window is built from the address of device, and destruction in
    // reverse releases the context before the window and the window before the device.
    DisplayDevice device;
    Window window;
    std::unique_ptr<OpenGLContext> context;
    Mesh mesh;

    Scene() : device("bench", true, 0, 0, DisplayMode(1024, 768, 60, 32)), window(&device)
    {
        WindowConfiguration configuration;
        configuration.SetSize(g_nWidth, g_nHeight);
        window.Create(configuration);
        OpenGLCapabilities probe(&device, PixelFormatConfiguration(32, 16, 0));
        context = std::make_unique<OpenGLContext>(&window, probe.SelectPixelFormat(0));
        context->Initialize();
        context->MakeCurrent();
        glViewport(0, 0, g_nWidth, g_nHeight);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // A 2.4 by 1.8 view has the 4:3 shape of the 640 x 480 window, so the sphere of radius 0.8
        // stays round and fits.
        glOrtho(-1.2, 1.2, -0.9, 0.9, -2.0, 2.0);
        // Left as the current mode, so that glLoadIdentity in Frame resets the model's rotation
        // and not the projection.
        glMatrixMode(GL_MODELVIEW);
    }

    void Frame(float angle)
    {
        glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        glRotatef(angle, 0.3f, 1.0f, 0.0f);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, mesh.positions.data());
        glNormalPointer(GL_FLOAT, 0, mesh.normals.data());
        glDrawRangeElements(GL_TRIANGLES, 0, GLuint(g_nGrid * g_nGrid - 1),
                            GLsizei(mesh.indices.size()), GL_UNSIGNED_INT, mesh.indices.data());
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        context->SwapBuffers();
        // Waits for the drawing to complete, so its cost falls inside the measured frame instead
        // of leaking into a later one.
        glFinish();
    }
};

void BM_Frame16kVertices(benchmark::State& state)
{
    Scene scene;
    float angle = 0.0f;
    // Five untimed frames keep first-use costs out of the measurement.
    for (int warm = 0; warm < 5; ++warm)
        scene.Frame(angle += 1.0f);
    for (auto _ : state)
        scene.Frame(angle += 1.0f);
    state.counters["vertices"] = double(g_nGrid * g_nGrid);
}

// Reruns this program with the variant appended and returns its exit code, or 1 when fork or
// waitpid fails or the child dies from a signal.
int RunChild(const std::vector<std::string>& args, const char* variant)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        std::vector<std::string> childArgs = args;
        childArgs.push_back(std::string("--allocator=") + variant);
        std::vector<char*> argv;
        for (std::string& arg : childArgs)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        // Reached when execv fails; _exit ends the child without running the exit handlers
        // inherited from the parent.
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0)
        return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
} // namespace

int main(int argc, char** argv)
{
    std::string variant;
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strncmp(argv[i], "--allocator=", 12) == 0)
            variant = argv[i] + 12;
        else
            args.push_back(argv[i]);
    }
    // A missing or empty variant makes this process a launcher: the children run one after the
    // other, and the first non-zero exit code wins.
    if (variant.empty())
    {
        const int first = RunChild(args, "default");
        const int second = RunChild(args, "rendering");
        return first ? first : second;
    }
    // Applied before the scene exists, so the mesh and the renderer's buffers are allocated under
    // the chosen setting.
    if (variant == "rendering")
        ConfigureAllocatorForRendering();
    else if (variant != "default")
    {
        std::fprintf(stderr, "unknown --allocator=%s (default or rendering)\n", variant.c_str());
        return 2;
    }

    std::vector<char*> benchArgv;
    for (std::string& arg : args)
        benchArgv.push_back(arg.data());
    int benchArgc = int(benchArgv.size());
    benchmark::RegisterBenchmark(("Frame16kVertices/allocator:" + variant).c_str(),
                                 BM_Frame16kVertices)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    // Initialize takes out the flags it knows and lowers benchArgc; what remains beyond the
    // program name counts as an error.
    benchmark::Initialize(&benchArgc, benchArgv.data());
    if (benchmark::ReportUnrecognizedArguments(benchArgc, benchArgv.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
