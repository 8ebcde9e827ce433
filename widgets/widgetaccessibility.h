#pragma once

// What screen readers learn of the window's own controls: the links as links with a press
// action and their hint as description, the pager as a list of page tabs, each section as a
// button that is expanded or collapsed, the title bands and the window's title as headings, a
// plain top-level widget as a window.
namespace widgetaccessibility {

// Idempotent; call before the first control is shown.
void install();

} // namespace widgetaccessibility
