// Project template drafting without a model: a skeleton per template category (folders, tasks,
// notes, checklist, in French) is filled from the user's description: its enumerated features
// become tasks, its main words become the name and tags, and its size sets the complexity.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvanta::ai::local {

struct template_request {
    std::string project_description;
    std::string category;    // "web", "mobile", ... or "custom"; guessed from the words when custom
    std::string complexity;  // "simple", "medium", "complex", or empty to estimate
    std::optional<int> duration;  // days
};

struct template_folder {
    std::string name;
    std::string description;
};
struct template_task {
    std::string title;
    std::string description;
    std::string priority;  // "low", "medium", "high"
    std::string status = "todo";
    std::vector<std::string> tags;
};
struct template_note {
    std::string title;
    std::string content;
    std::vector<std::string> tags;
};
struct template_structure {
    std::vector<template_folder> folders;
    std::vector<template_task> tasks;
    std::vector<template_note> notes;
    std::vector<std::string> checklist;
};

struct template_draft {
    std::string name;
    std::string description;
    std::string category;
    template_structure structure;
    std::vector<std::string> tags;
    std::string complexity_estimate;
    int duration_estimate = 30;
};

/// Drafts a template; the description must hold at least one word.
template_draft draft_template(const template_request& request);

}  // namespace orvanta::ai::local
