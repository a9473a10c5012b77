// A folder of its own for a test that runs the demo: the demo's data copied in and made the
// current folder; at the end the old current folder back and the folder gone.
#pragma once

#include <filesystem>
#include <string>
#include <unistd.h>

struct DemoFolder {
    std::filesystem::path Old, Dir;

    void Enter(const std::string& name) {
        namespace fs = std::filesystem;
        Old = fs::current_path();
        Dir = fs::temp_directory_path() / (name + "_" + std::to_string(getpid()));
        fs::create_directories(Dir);
        for (const auto& f : fs::directory_iterator(DATA_DIR))
            if (f.path().extension() == ".tav")
                fs::copy_file(f.path(), Dir / f.path().filename(),
                              fs::copy_options::overwrite_existing);
        fs::current_path(Dir);
    }

    void Leave() {
        std::filesystem::current_path(Old);
        std::filesystem::remove_all(Dir);
    }
};
