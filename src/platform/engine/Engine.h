#pragma once
// The engine put together: its modules' component types registered for templates.
namespace platform {

// Registers every built-in component type (core, render, ui, physics) once per process;
// whatever loads templates calls it first (the game's own registration does).
void RegisterEngineComponents();

}  // namespace platform
