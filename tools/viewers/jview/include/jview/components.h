// The viewer's components in process: the animation manager, the screen manager and the navigator, each made
// by a class factory that hands every request the same object. Code of the viewer reaches them through
// Com::FactoryManager::createInstance with the class id and no library name.
#pragma once

namespace JServerHelpers {

// Registers the factories of the animation manager, the screen manager and the navigator, in this order,
// each with an exit function that withdraws it, and fetches the log category "application". The program
// calls it once, first thing. Exit functions run last registered first: one that the program registers
// after this call runs before the factories go, and withdrawing a factory releases its object.
void registerViewerComponents();
// Withdraws the three factories at once, last registered first, releasing their objects. A program calls it
// before it returns from main: the navigator's destructor still uses the world, whose static objects go
// before the exit functions registered ahead of them run.
void withdrawViewerComponents();

// The index of the log category "application" that the viewer's messages go to.
int applicationLogCategory();

}  // namespace JServerHelpers
