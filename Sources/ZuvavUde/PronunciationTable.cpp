/*
 * Supplies one fixed list of terms that is built on the first call and then shared by reference.
 * SmartCleanup takes the graphemes from it, in table order, as the spellings to enforce in
 * dictated text; it does not read the phonemes.
 */
#include "ZuvavUde/PronunciationTable.hpp"

namespace orvane {

const std::vector<Pronunciation>& PronunciationTable::entries()
{
    // A function-local static is initialized once even when threads race, and the reference stays
    // valid afterwards. Letter case in a grapheme matters, since "macOS" is written into the text
    // exactly as it stands here.
    static const std::vector<Pronunciation> table{
        {"Orvane", {"O:r veIn", "Or v@n"}},
        {"Parakeet", {"p&r@ki:t"}},
        {"kubectl", {"kju:b kVt@l", "kju:b k@ntroUl", "ku:b k@ntroUl"}},
        {"nginx", {"EndZIn Eks"}},
        {"postgres", {"poUst grEs", "poUstg r@s"}},
        {"psql", {"pi: Es kju: El", "si:kw@l"}},
        {"zsh", {"zi: SEl", "zi: Es eItS"}},
        {"tmux", {"ti: mVks"}},
        {"ssh", {"Es Es eItS"}},
        {"kubernetes", {"ku:b@rnEti:z", "kju:b@rnEti:z"}},
        {"sudo", {"su:doU", "su:du:"}},
        {"regex", {"rEdZEks", "ri:dZEks"}},
        {"async", {"eIsINk", "&sINk"}},
        {"nullable", {"nVl@b@l"}},
        {"xcodebuild", {"Eks koUd bIld"}},
        {"Xcode", {"Eks koUd"}},
        {"macOS", {"m&k oU Es"}},
        {"iOS", {"aI oU Es"}},
        {"SwiftUI", {"swIft ju: aI"}},
        {"xcodegen", {"Eks koUd dZEn"}},
        {"safetensors", {"seIf tEns@rz"}},
        {"tokenizer", {"toUk@naIz@r"}},
        {"runpod", {"rVn pQd"}},
        {"xeon", {"zi:Qn"}},
        {"MLX", {"Em El Eks"}},
        {"LoRA", {"lO:r@", "El oU A:r eI"}},
        {"quantized", {"kwQntaIzd"}},
        {"R2", {"A:r tu:"}},
        {"S3", {"Es Tri:"}},
        {"M1", {"Em wVn"}},
        {"K8s", {"keI eIts Es", "keIts"}},
        {"x86", {"Eks eIti: sIks"}},
    };
    return table;
}

} // namespace orvane
