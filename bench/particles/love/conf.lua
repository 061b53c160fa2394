-- A small hidden window: LOVE's particle systems live in its graphics module, which needs one.
function love.conf(t)
    t.identity = "wordlark-particle-bench"
    t.window.title = "particle bench"
    t.window.width = 64
    t.window.height = 64
    t.window.vsync = 0
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
    t.modules.touch = false
    t.modules.video = false
end
