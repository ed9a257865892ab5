#pragma once
// Registers the game's component types with the template loader, so templates can name them.
namespace game {
void RegisterComponents();
}
