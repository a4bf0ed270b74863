// The local services for the browser tests and the page's bench: tenfold-services on a free
// port with ARGS; `address` resolves to the game's page address it prints, and rejects if the
// services end first.
import { spawn } from 'node:child_process';

export function startServices(servicesBin, args, stderr = 'inherit') {
  const services = spawn(servicesBin, ['--port', '0', ...args], { stdio: ['ignore', 'pipe', stderr] });
  const address = new Promise((resolve, reject) => {
    let text = '';
    services.stdout.on('data', (chunk) => {
      text += chunk;
      const found = /the game's page: (\S+)/.exec(text);
      if (found) resolve(found[1]);
    });
    services.on('exit', (code) => reject(new Error(`tenfold-services ended (${code})`)));
  });
  return { services, address };
}
