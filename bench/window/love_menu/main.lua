-- Wordlark's main menu drawn by LOVE 11.4 from the same pictures ("@2x" variants, as Wordlark picks them at
-- this window's pixel factor), at the same content sizes and places, letterboxed the same way: background,
-- logo, bus, banner, five breathing buttons, the sound toggle, and the six particle emitters with their
-- rates, lives, sizes and blend modes (src/screens/scene_play.cpp, src/effects/decoration_presets.cpp).
-- After SETTLE seconds it counts frames and processor time (all threads) for MEASURE seconds and prints
--   love-menu <fps> fps <ms> ms/frame
-- Under a virtual display vsync does not hold, so the loop sleeps to the next 60 Hz deadline, as Wordlark's
-- does.
-- Arguments: resource folder, window width, window height, settle seconds, measure seconds, and a PNG file
-- for a screenshot at the end (optional).

local W, H = 320, 512
local args = {}
local resources, settle, measure, shot, measureStart

-- LOVE reads only its own folder, so the pictures come in through plain Lua files.
local function picture(name)
    local path = resources .. "/" .. name:gsub("%.png$", "@2x.png")
    local f = assert(io.open(path, "rb"))
    local bytes = f:read("*a")
    f:close()
    return love.graphics.newImage(love.image.newImageData(love.filesystem.newFileData(bytes, path)))
end

-- A picture drawn at w x h content units centred on x, y.
local function sprite(img, w, h, x, y)
    return {img = img, w = w, h = h, x = x, y = y, scale = 1, rotation = 0, divisor = 0}
end

local sprites, buttons, systems = {}, {}, {}
local scale, offX, offY
local started, framesAt, cpuAt, done = 0, nil, nil, false

-- A particle system of one picture drawn at `size` content units.
local function emitter(name, size, x, y, setup)
    local img = picture(name)
    local ps = love.graphics.newParticleSystem(img, 400)
    local k = size / img:getWidth()
    ps:setPosition(x, y)
    setup(ps, k)
    ps:start()
    table.insert(systems, ps)
    return ps
end

function love.load(arg)
    resources = arg[1]
    local ww, wh = tonumber(arg[2]) or 603, tonumber(arg[3]) or 964
    settle, measure = tonumber(arg[4]) or 2, tonumber(arg[5]) or 3
    shot = arg[6]
    love.window.setMode(ww, wh, {vsync = 1})
    scale = math.min(ww / W, wh / H)
    offX, offY = (ww - W * scale) / 2, (wh - H * scale) / 2
    love.math.setRandomSeed(7)

    table.insert(sprites, sprite(picture("images/bg.png"), W, H, W / 2, H / 2))
    table.insert(sprites, sprite(picture("images/logo_en.png"), 250, 80, W / 2, H / 2 - 30))
    table.insert(sprites, sprite(picture("images/baby_bus.png"), 200, 90, W / 2, H - 100))
    local defs = {
        {"button/btn_animal.png", 80, 80, W / 2 - 90, 120, 400},
        {"button/btn_fruit.png", 80, 80, W / 2, 120, 500},
        {"button/btn_food.png", 80, 80, W / 2 + 90, 120, 500},
        {"button/btn_olympic_en.png", 120, 100, W / 2, H / 2 + 70, 500},
        {"button/btn_player.png", 60, 80, W - 60, H / 2 + 120, 0},
    }
    for _, d in ipairs(defs) do
        local s = sprite(picture(d[1]), d[2], d[3], d[4], d[5])
        s.divisor = d[6]
        table.insert(buttons, s)
    end
    table.insert(sprites, sprite(picture("images/sound_on.png"), 56, 56, W - 60, H - 40))
    -- The house banner over everything, at the top.
    table.insert(sprites, sprite(picture("ads/banner.png"), 320, 50, W / 2, 25))

    -- Bubbles: 10 a second from the centre, 2 s, additive, growing.
    emitter("images/bubble.png", 64, W / 2, H / 2, function(ps, k)
        ps:setEmissionRate(10)
        ps:setParticleLifetime(2, 2)
        ps:setSpeed(150 + love.math.random(1, 350))
        ps:setSpread(2 * math.pi)
        local s0 = (0.1 + love.math.random()) * k
        ps:setSizes(s0, s0 + 2.2 * k)
        ps:setColors(0.5, 0.7, 0.9, 0.1, 0.5, 0.7, 0.9, 1, 0.5, 0.7, 0.9, 0)
    end)
    -- Stars around the three category buttons: 15 a second each, 2 s, spinning, shrinking.
    for i, tint in ipairs({{1, 0, 1}, {0, 1, 1}, {1, 1, 1}}) do
        emitter("images/star.png", 8, buttons[i].x, buttons[i].y, function(ps, k)
            ps:setEmissionRate(15)
            ps:setParticleLifetime(2, 2)
            ps:setEmissionArea("borderellipse", 40, 40)
            ps:setSizes(1.5 * k, 0)
            ps:setSpin(2 * math.pi)
            ps:setColors(tint[1], tint[2], tint[3], 0, tint[1], tint[2], tint[3], 1, tint[1], tint[2], tint[3], 0)
        end)
    end
    -- The sun: spots (2 a second, 3 s) and a flare (1 a second, 3 s), additive, 128 units.
    emitter("images/jet_flame.png", 128, W - 30, 70, function(ps, k)
        ps:setEmissionRate(2)
        ps:setParticleLifetime(3, 3)
        ps:setDirection(math.pi / 2)
        ps:setSpread(math.pi / 4)
        ps:setSpeed(15, 20)
        ps:setSizes(0.5 * k, 2 * k)
        ps:setSizeVariation(0.3)
        ps:setOffset(64, 128)
        ps:setColors(1, 1, 1, 0, 1, 1, 1, 0.3, 1, 1, 1, 0)
    end)
    emitter("images/flare.png", 128, W - 30, 70, function(ps, k)
        ps:setEmissionRate(1)
        ps:setParticleLifetime(3, 3)
        ps:setEmissionArea("borderellipse", 5, 5)
        ps:setSizes(1.5 * k, 1.5 * k)
        ps:setSizeVariation(0.5)
        ps:setRotation(0, 2 * math.pi)
        ps:setSpin(5 * math.pi / 180)
        ps:setColors(1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0)
    end)
    started = love.timer.getTime()
end

local frames = 0
local FRAME = 1 / 60
local deadline = nil

function love.update(dt)
    local now = love.timer.getTime()
    deadline = math.max((deadline or now) + FRAME, now)
    if deadline > now then love.timer.sleep(deadline - now) end
    local t = (love.timer.getTime() - started) * 1000
    local s = 1 + 0.1 * math.sin(t / 150)
    for _, b in ipairs(buttons) do
        if b.divisor > 0 then
            b.scale = s
            b.rotation = math.rad(2 * math.sin(t / b.divisor))
        end
    end
    for _, ps in ipairs(systems) do ps:update(dt) end
    local elapsed = love.timer.getTime() - started
    if not framesAt and elapsed >= settle then
        framesAt, cpuAt, measureStart = frames, os.clock(), love.timer.getTime()
    elseif framesAt and not done and love.timer.getTime() - measureStart >= measure then
        done = true
        local n = frames - framesAt
        local seconds = love.timer.getTime() - measureStart
        print(string.format("love-menu %.1f fps %.2f ms/frame", n / seconds, 1000 * (os.clock() - cpuAt) / n))
        if shot then
            love.graphics.captureScreenshot(function(data)
                local f = io.open(shot, "wb")
                if f then
                    f:write(data:encode("png"):getString())
                    f:close()
                end
                love.event.quit()
            end)
        else
            love.event.quit()
        end
    end
end

local function drawSprite(s)
    local iw, ih = s.img:getDimensions()
    love.graphics.draw(s.img, s.x, s.y, s.rotation, s.w / iw * s.scale, s.h / ih * s.scale, iw / 2, ih / 2)
end

function love.draw()
    frames = frames + 1
    love.graphics.push()
    love.graphics.translate(offX, offY)
    love.graphics.scale(scale)
    love.graphics.setScissor(offX, offY, W * scale, H * scale)
    love.graphics.setBlendMode("alpha")
    for i = 1, 3 do drawSprite(sprites[i]) end
    for _, b in ipairs(buttons) do drawSprite(b) end
    drawSprite(sprites[4])
    love.graphics.setBlendMode("add")
    for _, ps in ipairs(systems) do love.graphics.draw(ps) end
    love.graphics.setBlendMode("alpha")
    drawSprite(sprites[5])
    love.graphics.setScissor()
    love.graphics.pop()
end

-- A benchmark does not wait on an error screen.
function love.errorhandler(msg)
    io.stderr:write("love-menu: " .. tostring(msg) .. "\n")
    return nil
end
