#pragma once
// Start-up preparation of what the web view runtime reads: its extra browser arguments, and a
// copy of its loader library in one of the program's folders, put at the front of PATH.
// Runs on the main thread before any other thread starts: it changes the real environment.
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace veydrin::platform {

using LogLine = std::function<void(std::string_view)>;

inline constexpr std::string_view browser_arguments_variable = "WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS";
inline constexpr std::string_view fallback_browser_arguments =
    "--disable-gpu --disable-software-rasterizer --disable-features=RendererCodeIntegrity";

inline constexpr std::string_view compositing_off_variable = "WEBKIT_DISABLE_COMPOSITING_MODE";

// Whether browser arguments turn the GPU off: they hold "--disable-gpu" anywhere.
bool disables_gpu(std::string_view browser_arguments);

// The loader library that the program carries: its file name and bytes.
struct CarriedLoader {
  std::string file_name;
  std::span<const unsigned char> bytes;
};

// This platform's web view needs no loader, so none is carried.
std::optional<CarriedLoader> carried_webview_loader();

// Completes the browser-argument variable with the fallback arguments when it lacks them.
void prepare_browser_arguments(const LogLine& log);

// When the browser arguments turn the GPU off, has the web view draw on the CPU alone, without
// OpenGL compositing (where the GPU is missing, a software rasterizer would emulate it at a cost
// of seconds before the first frame of a full screen). A value the user gave is left as it is.
void prepare_web_view_rendering();

// Changes the working folder to the executable's folder, looks for the loader in that folder,
// its "resources" subfolder and the working folder, writes the carried copy into the first
// candidate when none holds it, and puts the loader's folder at the front of PATH. Returns
// the loader folder, if any.
std::optional<std::filesystem::path> prepare_webview_loader(const CarriedLoader& loader,
                                                            const std::optional<std::filesystem::path>& executable,
                                                            const LogLine& log);

// The path of the running executable, if the system reports it.
std::optional<std::filesystem::path> executable_path();

}  // namespace veydrin::platform
