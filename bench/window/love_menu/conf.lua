-- The window of the menu comparison: the size comes from the command line (the same as Wordlark's
-- window), vsync on as in Wordlark's GL path.
function love.conf(t)
    t.identity = "wordlark-window-bench"
    t.window.title = "menu bench"
    t.window.width = 603
    t.window.height = 964
    t.window.vsync = 1
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
    t.modules.touch = false
    t.modules.video = false
end
