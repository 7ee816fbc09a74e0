// The note editor's AI writing commands and the voice-note analysis, as far as they can be done
// without a language model: summarise, extract tasks and fix spelling run here; expand, rephrase
// and translate answer a clear "unsupported by the local engine" error instead of fake text.
#pragma once

#include <string>
#include <vector>

#include "engine_error.hpp"
#include "task_extraction.hpp"

namespace orvanta::ai::local {

class spell_checker;

struct note_command_request {
    std::string
        command;  // "summarize", "expand", "rephrase", "fix-grammar", "translate", "extract-tasks"
    std::string text;     // the text to work on
    std::string context;  // the whole note
    std::string note_title;
};

struct note_command_answer {
    bool is_task_list = false;
    std::string text;                   // the result for text commands
    std::vector<extracted_task> tasks;  // the result of "extract-tasks"
};

/// Runs one command. `speller` may be null, in which case "fix-grammar" is unsupported.
engine_result<note_command_answer> run_note_command(const note_command_request& request,
                                                    const spell_checker* speller, date today);

struct voice_analysis {
    std::string summary;
    std::vector<extracted_task> tasks;
};

/// Summary and tasks of a transcription; `action` is "summary", "tasks" or "both".
engine_result<voice_analysis> analyze_voice(std::string_view transcription, std::string_view action,
                                            date today);

}  // namespace orvanta::ai::local
