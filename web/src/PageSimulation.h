#pragma once

namespace web {

// The page's other use, for comparing the browser's arithmetic with the native build's: when it
// names Module.simulate (seconds) and Module.timeline (an input timeline's text), the first
// stage is simulated headless as `runner simulate STAGE --timeline FILE --seconds S --trace
// /trace.jsonl --watch Player --screen 540x960` would, in a store of its own; the summary goes
// to the console and Module.simulated is set to the exit status (0 or 1). False, having done
// nothing, when the page asks for no simulation.
bool SimulateIfAsked();

// The page's third use, for comparing the browser's pictures with the native build's: when it
// names Module.render (seconds) and Module.timeline, the first stage is simulated at a fixed
// frame time to that game time and the frame drawn through WebGL2 into /frame.png, as `runner
// screenshot STAGE --at S --timeline FILE --screen 540x960` would; Module.rendered is set to the
// exit status. False, having done nothing, when the page asks for no picture.
bool RenderIfAsked();

}  // namespace web
