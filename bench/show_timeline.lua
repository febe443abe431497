-- Where the show spends its time: runs the built show (data/demo.luac) and writes, per second of
-- the show, the mean and the worst processor time between two frame calls (the whole frame:
-- script, engine and the software renderer's threads), to show-timeline.txt. From build/:
--   ./corvalis-render --script ../bench/show_timeline.lua --bench
-- then: sort -k3 -n -r show-timeline.txt | head
-- Processor time adds up every thread of the process, so figures run above the wall-clock ones
-- of --bench; they rank the moments of the show.
dofile("data/demo.luac")
local showFrame = frame
local clock = os.clock
local seconds = 167
local total, worst, count = {}, {}, {}
for i = 0, seconds do
  total[i], worst[i], count[i] = 0, 0, 0
end
local last, lastSecond = nil, 0

local function write()
  local file = io.open("show-timeline.txt", "w")
  file:write("# second  mean-ms  worst-ms  frames\n")
  for i = 0, seconds do
    if count[i] > 0 then
      file:write(string.format("%3d %8.2f %8.2f %5d\n", i, total[i] / count[i] * 1000,
                               worst[i] * 1000, count[i]))
    end
  end
  file:close()
end

function frame(context)
  local now = clock()
  if last then
    local d = now - last
    total[lastSecond] = total[lastSecond] + d
    count[lastSecond] = count[lastSecond] + 1
    if d > worst[lastSecond] then worst[lastSecond] = d end
  end
  local second = math.floor(context:getElapsedSamples() / 44100)
  -- Rewritten as each second ends, so the file is complete whatever the frame rate.
  if second ~= lastSecond then
    write()
  end
  lastSecond = second
  showFrame(context)
  last = now
end
