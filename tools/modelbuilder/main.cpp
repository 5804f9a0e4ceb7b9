// build_models: regenerates the shipped models and normalization tables.
//
//   build_models --train MANIFEST [--train MANIFEST...] --evaluate ISOVAT_MANIFEST
//                [--real MANIFEST] [--modes MANIFEST] --resources DIR --report FILE
//                [--work DIR] [--folds N] [--resamples N] [--recipe NAME...] [--fresh]
#include "ModelBuilder.h"

#include <cstring>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace {

// Fills the options from the command line and returns false when the usage text should be shown:
// for an unknown argument, for an option at the very end that lacks its value, or when a required
// option is absent. --train and --recipe add to a list, while a repeated single-value option
// replaces the earlier one.
bool parse(int argc, char** argv, BuildOptions& o, bool& fresh)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--fresh")
            fresh = true;
        else if (a == "--train" && hasValue)
            o.manifests.push_back(fs::absolute(argv[++i]).string());
        else if (a == "--evaluate" && hasValue)
            o.evaluation = fs::absolute(argv[++i]).string();
        else if (a == "--real" && hasValue)
            o.real = fs::absolute(argv[++i]).string();
        else if (a == "--modes" && hasValue)
            o.modes = fs::absolute(argv[++i]).string();
        else if (a == "--recipe" && hasValue)
            o.recipes.push_back(argv[++i]);
        else if (a == "--resamples" && hasValue)
            o.resamples = std::max(0, std::atoi(argv[++i]));
        else if (a == "--resources" && hasValue)
            o.resources = fs::absolute(argv[++i]).string();
        else if (a == "--report" && hasValue)
            o.report = fs::absolute(argv[++i]).string();
        else if (a == "--work" && hasValue)
            o.work = fs::absolute(argv[++i]).string();
        else if (a == "--folds" && hasValue)
            o.folds = std::max(2, std::atoi(argv[++i]));
        else
            return false;
    }
    return !o.manifests.empty() && !o.evaluation.empty() && !o.resources.empty() && !o.report.empty();
}

} // namespace

// Exit code 2 means wrong usage and 1 an exception; otherwise the result of run() is the exit
// code.
int main(int argc, char** argv)
{
    BuildOptions options;
    bool fresh = false;
    if (!parse(argc, argv, options, fresh)) {
        std::cerr << "usage: build_models --train MANIFEST... --evaluate MANIFEST --resources DIR "
                     "--report FILE [--real MANIFEST] [--modes MANIFEST] [--work DIR] [--folds N] "
                     "[--resamples N] [--recipe NAME...] [--fresh]\n";
        return 2;
    }
    try {
        // Only the cache below the work directory is deleted, and a cache that does not exist is
        // no error.
        if (fresh)
            fs::remove_all(options.work + "/cache");
        // The directory has to exist before it can become the current one.
        fs::create_directories(options.work);
        // The library writes its tables and by-products below ./resources/ here.
        fs::current_path(options.work);
        return ModelBuilder(options).run();
    } catch (const std::exception& e) {
        std::cerr << "build_models: " << e.what() << "\n";
        return 1;
    }
}
