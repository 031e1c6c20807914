#include "Platform/Speech/LanguageModelFile.hpp"

#include <cstdio>
#include <fstream>

#include <pocketsphinx.h>

namespace orvane {

std::optional<std::string> writeBinaryLanguageModel(const std::string& arpa, const std::filesystem::path& output)
{
    // sphinxbase reads models from files only: the text goes beside the output first.
    const std::filesystem::path text = output.string() + ".arpa";
    {
        std::ofstream out(text, std::ios::binary | std::ios::trunc);
        out << arpa;
        if (!out) return "the model text could not be written";
    }
    logmath_t* logmath = logmath_init(1.0001, 0, 0);
    if (!logmath) return "the recogniser's arithmetic could not be set up";
    std::optional<std::string> error;
    ngram_model_t* model = ngram_model_read(nullptr, text.c_str(), NGRAM_ARPA, logmath);
    if (!model) {
        error = "the language model could not be read back";
    } else {
        if (ngram_model_write(model, output.c_str(), NGRAM_BIN) != 0) error = "the language model could not be written";
        ngram_model_free(model);
    }
    logmath_free(logmath);
    std::error_code ignored;
    std::filesystem::remove(text, ignored);
    return error;
}

} // namespace orvane
