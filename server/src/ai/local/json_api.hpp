// JSON face of the local engine for the /api/ai/ endpoints: each function reads the request body
// the front end sends and returns the answer object it reads, marked `"provider": "local"` with
// no tokens and no cost. HTTP, authentication, credits and caching stay with the endpoints.
#pragma once

#include <boost/json.hpp>

#include "engine_error.hpp"
#include "urgency.hpp"

namespace orvanta::ai::local {

class spell_checker;

/// /api/ai/generate-subtasks: {taskTitle, taskDescription} → {subtasks: [{title, description}]}.
engine_result<boost::json::object> generate_subtasks_json(const boost::json::value& body);

/// /api/ai/suggest-prompts: {taskTitle, taskDescription} → {prompts: [{title, category, prompt}]}.
engine_result<boost::json::object> suggest_prompts_json(const boost::json::value& body);

/// /api/ai/prioritize-tasks: {tasks: [{id, title, description, status, priority, due_date?}]} →
/// {prioritized_tasks: [{id, suggested_priority, order, explanation}], overall_strategy}.
engine_result<boost::json::object> prioritize_tasks_json(const boost::json::value& body,
                                                         date today);

/// /api/ai/note-command: {command, text, context, noteTitle} → {result}; for "extract-tasks" the
/// result is {tasks: [{title, description, priority}]}.
engine_result<boost::json::object> note_command_json(const boost::json::value& body,
                                                     const spell_checker* speller, date today);

/// /api/ai/voice-analysis: {transcription, action} → {summary, tasks}.
engine_result<boost::json::object> voice_analysis_json(const boost::json::value& body, date today);

/// /api/ai/generate-template: {projectDescription, category, complexity, duration} →
/// {name, description, structure, tags, complexity_estimate, duration_estimate}.
engine_result<boost::json::object> generate_template_json(const boost::json::value& body);

}  // namespace orvanta::ai::local
